#include "vptinfo/bulkupdate.h"

#include "app/appcontext.h"
#include "catalogue/dberror.h"

namespace ludora {

// Filled in by the table information work; until then the pass changes nothing.
int updateFromTableFiles(AppContext&, const std::function<void(int, int)>&, DbError*)
{
    return 0;
}

} // namespace ludora
