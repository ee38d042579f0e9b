#include "core/datafolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ludora {

DataFolder resolveDataFolder(const QString& dataDirOption, const QString& executableDir)
{
    if (!dataDirOption.isEmpty())
        return {QDir::cleanPath(QFileInfo(dataDirOption).absoluteFilePath()), false};
    const QString home = qEnvironmentVariable("LUDORA_HOME");
    if (!home.isEmpty())
        return {QDir::cleanPath(QFileInfo(home).absoluteFilePath()), false};
    if (!executableDir.isEmpty() && QFileInfo::exists(executableDir + QStringLiteral("/pinball.mdb")))
        return {QDir::cleanPath(executableDir), false};
    QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (xdg.isEmpty())
        xdg = QDir::homePath() + QStringLiteral("/.local/share");
    return {QDir::cleanPath(xdg + QStringLiteral("/ludora")), true};
}

QString findResource(const QString& dataFolder, const QString& name)
{
    // LUDORA_SHARE_DIR in the environment points at another installed share folder;
    // LUDORA_ONLY_DATA_RESOURCES (the tests) leaves out every folder not named.
    const bool onlyNamed = qEnvironmentVariableIsSet("LUDORA_ONLY_DATA_RESOURCES");
    const QString shareOverride = qEnvironmentVariable("LUDORA_SHARE_DIR");
    QStringList candidates;
    if (!dataFolder.isEmpty())
        candidates << dataFolder + QLatin1Char('/') + name;
    if (!shareOverride.isEmpty())
        candidates << shareOverride + QLatin1Char('/') + name;
    if (!onlyNamed) {
        candidates << QStringLiteral(LUDORA_SHARE_DIR) + QLatin1Char('/') + name;
#ifdef LUDORA_SOURCE_DIR
        // A build that was never installed (scripts/run) finds them in the source tree.
        candidates << QStringLiteral(LUDORA_SOURCE_DIR "/resources/") + name
                   << QStringLiteral(LUDORA_SOURCE_DIR "/resources/sounds/") + name
                   << QStringLiteral(LUDORA_SOURCE_DIR "/docs/") + name;
#endif
    }
    for (const QString& c : candidates)
        if (QFileInfo(c).isFile())
            return c;
    return {};
}

} // namespace ludora
