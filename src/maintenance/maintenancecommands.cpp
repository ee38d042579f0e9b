#include "maintenance/maintenancecommands.h"

#include "app/cli.h"

namespace ludora {

void registerMaintenanceCommands(CliRegistry& /*registry*/)
{
}

} // namespace ludora
