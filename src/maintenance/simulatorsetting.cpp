#include "maintenance/simulatorsetting.h"

#include "core/appcontext.h"
#include "core/settingsstore.h"
#include "core/usersettings.h"
#include "catalogue/filesystem.h"

#include <QStandardPaths>

namespace ludora {

bool isAcceptableSimulatorPath(const QString& path)
{
    return !path.isEmpty() && FileSystem::FileExists(path);
}

QString storedSimulatorPath(const SettingsStore& settings)
{
    return settings.read(SettingKeys::VpExe);
}

QString storedSimulatorArguments(const SettingsStore& settings)
{
    return settings.read(SettingKeys::VpArgs);
}

void storeSimulatorPath(AppContext& ctx, const QString& path)
{
    if (ctx.settings) {
        ctx.settings->write(SettingKeys::VpExe, path);
        ctx.settings->sync();
    }
    ctx.simulatorPath = path;
}

void storeSimulatorArguments(AppContext& ctx, const QString& argumentTemplate)
{
    if (ctx.settings) {
        ctx.settings->write(SettingKeys::VpArgs, argumentTemplate);
        ctx.settings->sync();
    }
}

QList<SimulatorPreset> simulatorPresets()
{
    QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
    if (wine.isEmpty())
        wine = QStringLiteral("/usr/bin/wine");
    return {
        {QStringLiteral("Visual Pinball X standalone"), std::nullopt, QStringLiteral("-play %TABLE%")},
        {QStringLiteral("Visual Pinball X under Wine"), wine,
         // Quoted: the template is split at blanks, and the Windows path has some.
         QStringLiteral("\"C:\\Program Files\\Visual Pinball\\VPinballX.exe\" -play %WINTABLE%")},
        {QStringLiteral("Default (from the program's name)"), std::nullopt, QString()},
    };
}

} // namespace ludora
