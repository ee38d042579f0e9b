#include "maintenance/resetplays.h"

#include "catalogue/statements.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/historystatements.h"

namespace ludora {

int resetTimesPlayed(CatalogueDatabase& db, DbError* error, bool clearHistory)
{
    Transaction tx(db, error);
    if (!tx.ok())
        return -1;
    int affected = 0;
    if (!statements::resetPlayCounts(db, error, &affected))
        return -1;
    if (clearHistory && !history::clearHistory(db, error))
        return -1;
    if (!tx.commit(error))
        return -1;
    return affected;
}

} // namespace ludora
