#include "app/datafolder.h"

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
    const QStringList candidates = {
        dataFolder + QLatin1Char('/') + name,
        QStringLiteral(LUDORA_SHARE_DIR) + QLatin1Char('/') + name,
#ifdef LUDORA_SOURCE_DIR
        // A build that was never installed (scripts/run) finds them in the source tree.
        QStringLiteral(LUDORA_SOURCE_DIR "/resources/") + name,
        QStringLiteral(LUDORA_SOURCE_DIR "/resources/sounds/") + name,
        QStringLiteral(LUDORA_SOURCE_DIR "/docs/") + name,
#endif
    };
    // Tests see only what they put in place: no installed or source files.
    static const bool onlyDataFolder = qEnvironmentVariableIsSet("LUDORA_ONLY_DATA_RESOURCES");
    for (const QString& c : candidates) {
        if (onlyDataFolder && c != candidates.first())
            break;
        if (!dataFolder.isEmpty() || c != candidates.first()) {
            if (QFileInfo(c).isFile())
                return c;
        }
    }
    return {};
}

} // namespace ludora
