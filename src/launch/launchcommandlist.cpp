// The launch area's commands as --help lists them. play watches the
// simulator's windows through xcb, so it runs in the launch module
// (modules/launchmodule.cpp) and the other commands never load xcb.

#include "launch/launchcommands.h"

#include "core/cli.h"
#include "core/modules.h"

namespace ludora {

void registerLaunchCommands(CliRegistry& registry)
{
    registry.add(CliCommand{
        QStringLiteral("play"),
        QStringLiteral("play ID [--simulator PATH]"),
        QStringLiteral(
            "play a table: count the play, start the simulator (VPEXE, or PATH), wait; exits with its status"),
        true,
        moduleCommand(QStringLiteral("launch"), QStringLiteral("play")),
    });
}

} // namespace ludora
