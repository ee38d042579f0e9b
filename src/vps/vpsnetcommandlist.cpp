// vps-update and vps-pictures as --help lists them. They fetch with Qt Network
// (and check pictures with Qt Gui), so they run in the vpsnet module
// (modules/vpsnetmodule.cpp) and the other commands never load either.

#include "vps/vpsnetcommands.h"

#include "core/cli.h"
#include "core/modules.h"

namespace ludora {

void registerVpsNetCommands(CliRegistry& registry)
{
    const QString module = QStringLiteral("vpsnet");
    registry.add({QStringLiteral("vps-update"), QStringLiteral("vps-update [--url URL]"),
                  QStringLiteral("download the VPS database when it has changed"), false,
                  moduleCommand(module, QStringLiteral("vps-update"))});
    registry.add({QStringLiteral("vps-pictures"), QStringLiteral("vps-pictures"),
                  QStringLiteral("fetch the VPS pictures of identified tables without one"), true,
                  moduleCommand(module, QStringLiteral("vps-pictures"))});
}

} // namespace ludora
