#include "import/importcommands.h"

#include "app/cli.h"

namespace ludora {

void registerImportCommands(CliRegistry& /*registry*/)
{
}

} // namespace ludora
