// The launch module: play, with xcb for the simulator's windows.

#include "core/modules.h"
#include "launch/launchcommands.h"

extern "C" Q_DECL_EXPORT int ludora_run_command(const QString& command, ludora::CliContext& cli)
{
    return ludora::runLaunchCommand(command, cli);
}

static_assert(std::is_same_v<decltype(&ludora_run_command), ludora::ModuleCommandRun>);
