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
#ifdef LUDORA_SOURCE_RESOURCES
        QStringLiteral(LUDORA_SOURCE_RESOURCES) + QLatin1Char('/') + name,
#endif
    };
    for (const QString& c : candidates) {
        if (!dataFolder.isEmpty() || c != candidates.first()) {
            if (QFileInfo(c).isFile())
                return c;
        }
    }
    return {};
}

} // namespace ludora
