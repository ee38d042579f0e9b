#include "vps/vpscommands.h"

#include "core/cli.h"

namespace ludora {

void registerVpsCommands(CliRegistry& registry)
{
    Q_UNUSED(registry);
}

} // namespace ludora
