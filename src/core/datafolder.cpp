#include "core/datafolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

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

QString runningProgramPath()
{
    // The program does not move while it runs: look once.
    static const QString path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return path;
}

QString installedShareFolder(const QString& programDir)
{
    if (programDir.isEmpty())
        return {};
    // The install's program folders and share folder, relative to its prefix
    // (bin, libexec/ludora ...; share/ludora), as the build installs them.
    QStringList programDirs = QStringLiteral(LUDORA_INSTALL_PROGRAM_DIRS).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    std::sort(programDirs.begin(), programDirs.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    const QString dir = QDir::cleanPath(programDir);
    for (const QString& relative : programDirs) {
        const QString suffix = QLatin1Char('/') + relative;
        if (dir.endsWith(suffix))
            return QDir::cleanPath(dir.chopped(suffix.size()) + QLatin1Char('/')
                                   + QStringLiteral(LUDORA_INSTALL_SHARE_DIR));
    }
    return {};
}

QString buildSourceTree(const QString& programPath)
{
    if (programPath.isEmpty())
        return {};
    QFile marker(programPath + QStringLiteral(".source-tree"));
    if (!marker.open(QIODevice::ReadOnly))
        return {};
    const QString tree = QString::fromUtf8(marker.readLine()).trimmed();
    return QFileInfo(tree).isDir() ? tree : QString();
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
        const QString program = runningProgramPath();
        const QString share = installedShareFolder(QFileInfo(program).absolutePath());
        if (!share.isEmpty())
            candidates << share + QLatin1Char('/') + name;
        // A program run from its build tree finds them in the source tree.
        const QString source = buildSourceTree(program);
        if (!source.isEmpty())
            candidates << source + QStringLiteral("/resources/") + name
                       << source + QStringLiteral("/resources/sounds/") + name
                       << source + QStringLiteral("/docs/") + name;
    }
    for (const QString& c : candidates)
        if (QFileInfo(c).isFile())
            return c;
    return {};
}

} // namespace ludora
