#include "dialogs/dialogscommands.h"

#include "core/cli.h"

namespace ludora {

void registerDialogsCommands(CliRegistry& /*registry*/)
{
}

} // namespace ludora
