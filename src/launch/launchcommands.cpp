#include "launch/launchcommands.h"

#include "app/cli.h"

namespace ludora {

void registerLaunchCommands(CliRegistry& /*registry*/)
{
}

} // namespace ludora
