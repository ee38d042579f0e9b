#include "browser/browsercommands.h"

#include "app/cli.h"

namespace ludora {

void registerBrowserCommands(CliRegistry& /*registry*/)
{
}

} // namespace ludora
