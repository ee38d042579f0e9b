#include "launch/launchplan.h"

#include "core/appcontext.h"
#include "core/settingsstore.h"
#include "core/usersettings.h"
#include "launch/pinsubs.h"

#include <QFileInfo>

namespace ludora {

LaunchPlan planLaunch(const AppContext& ctx, const QString& fileName)
{
    LaunchPlan plan;
    plan.baseName = tableBaseName(fileName);
    plan.workingDirectory = tableFolder(fileName);
    // A bare program name ("wine", "VPinballX_GL") is looked up in PATH by the system.
    if (ctx.simulatorPath.contains(QLatin1Char('/')))
        plan.simulatorFolder = FolderPart(ctx.simulatorPath);
    const QString argTemplate = ctx.settings ? ctx.settings->read(SettingKeys::VpArgs) : QString();
    plan.command = simulatorCommand(ctx.simulatorPath, fileName, argTemplate);
    return plan;
}

bool folderMissing(const QString& folder)
{
    return !folder.isEmpty() && !QFileInfo(folder).isDir();
}

} // namespace ludora
