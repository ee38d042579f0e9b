// The vpsnet module: vps-update and vps-pictures, with Qt Network and Qt Gui.

#include "core/modules.h"
#include "vps/vpsnetcommands.h"

extern "C" Q_DECL_EXPORT int ludora_run_command(const QString& command, ludora::CliContext& cli)
{
    return ludora::runVpsNetCommand(command, cli);
}

static_assert(std::is_same_v<decltype(&ludora_run_command), ludora::ModuleCommandRun>);
