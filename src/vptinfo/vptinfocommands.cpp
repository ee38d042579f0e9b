#include "vptinfo/vptinfocommands.h"

#include "app/cli.h"

namespace ludora {

void registerVptinfoCommands(CliRegistry& /*registry*/)
{
}

} // namespace ludora
