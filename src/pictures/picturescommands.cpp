#include "pictures/picturescommands.h"

#include "app/cli.h"

namespace ludora {

void registerPicturesCommands(CliRegistry& /*registry*/)
{
}

} // namespace ludora
