#include "launch/launchplan.h"

#include "core/appcontext.h"
#include "core/settingsstore.h"
#include "core/usersettings.h"
#include "launch/pinsubs.h"
#include "catalogue/pathparts.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace ludora {

QString absoluteTablePath(const QString& fileName)
{
    static const QRegularExpression windowsRooted(QStringLiteral("^([A-Za-z]:|\\\\)"));
    if (fileName.isEmpty() || windowsRooted.match(fileName).hasMatch() || !QDir::isRelativePath(fileName))
        return fileName;
    return QDir::current().absoluteFilePath(fileName);
}

LaunchPlan planLaunch(const AppContext& ctx, const QString& stored)
{
    // A relative name such as "-x.vpt" would reach the simulator as an option.
    const QString fileName = absoluteTablePath(stored);
    LaunchPlan plan;
    plan.baseName = tableBaseName(fileName);
    plan.workingDirectory = tableFolder(fileName);
    // A bare program name ("wine", "VPinballX_GL") is looked up in PATH by the system.
    if (ctx.simulatorPath.contains(QLatin1Char('/')))
        plan.simulatorFolder = pathFolderPart(ctx.simulatorPath);
    const QString argTemplate = ctx.settings ? ctx.settings->read(SettingKeys::VpArgs) : QString();
    plan.command = simulatorCommand(ctx.simulatorPath, fileName, argTemplate);
    return plan;
}

bool folderMissing(const QString& folder)
{
    return !folder.isEmpty() && !QFileInfo(folder).isDir();
}

} // namespace ludora
