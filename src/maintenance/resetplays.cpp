#include "maintenance/resetplays.h"

#include "catalogue/statements.h"
#include "catalogue/cataloguedatabase.h"

namespace ludora {

int resetTimesPlayed(CatalogueDatabase& db, DbError* error)
{
    int affected = 0;
    if (!statements::resetPlayCounts(db, error, &affected))
        return -1;
    return affected;
}

} // namespace ludora
