#include "dialogs/dialogscommands.h"

#include "app/cli.h"

namespace ludora {

void registerDialogsCommands(CliRegistry& /*registry*/)
{
}

} // namespace ludora
