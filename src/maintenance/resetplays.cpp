#include "maintenance/resetplays.h"

#include "catalogue/cataloguedatabase.h"

namespace ludora {

int resetTimesPlayed(CatalogueDatabase& db, DbError* error)
{
    int affected = 0;
    if (!db.execute(QStringLiteral("UPDATE Tables SET TimesPlayed = 0, LastPlayed = NULL"), {}, error, &affected))
        return -1;
    return affected;
}

} // namespace ludora
