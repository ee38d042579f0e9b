#include "maintenance/simulatorsetting.h"

#include "core/appcontext.h"
#include "core/settingsstore.h"
#include "core/usersettings.h"
#include "catalogue/filesystem.h"
#include "launch/simulatorpath.h"

#include <QDir>
#include <QStandardPaths>

namespace ludora {

QString resolveSimulatorPath(const QString& path)
{
    return resolveSimulatorProgram(path);
}

bool isAcceptableSimulatorPath(const QString& path)
{
    return simulatorProgramProblem(path).isEmpty();
}

QString simulatorArgumentsProblem(const QString& argumentTemplate)
{
    const QString t = argumentTemplate.trimmed();
    if (t.isEmpty())
        return {};
    if (t.count(QLatin1Char('"')) % 2 != 0)
        return QStringLiteral("The argument template \"%1\" opens a double quote it never closes; "
                              "close it, or the table's path would run into the next argument.")
            .arg(t);
    if (!t.contains(QLatin1String("%TABLE%"), Qt::CaseInsensitive)
        && !t.contains(QLatin1String("%WINTABLE%"), Qt::CaseInsensitive))
        return QStringLiteral("The argument template \"%1\" does not name the table: put %TABLE% (or %WINTABLE% "
                              "for a simulator under Wine) where the table's path goes.")
            .arg(t);
    return {};
}

QString storedSimulatorPath(const SettingsStore& settings)
{
    return settings.read(SettingKeys::VpExe);
}

QString storedSimulatorArguments(const SettingsStore& settings)
{
    return settings.read(SettingKeys::VpArgs);
}

void storeSimulatorPath(AppContext& ctx, const QString& given)
{
    const QString resolved = resolveSimulatorPath(given);
    const QString path = resolved.isEmpty() ? given : resolved;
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
