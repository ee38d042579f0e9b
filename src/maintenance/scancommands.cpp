#include "maintenance/scancommands.h"

#include "app/cli.h"

namespace ludora {

void registerScanCommands(CliRegistry& /*registry*/)
{
}

} // namespace ludora
