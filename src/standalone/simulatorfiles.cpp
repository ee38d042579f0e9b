#include "standalone/simulatorfiles.h"

#include "core/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVersionNumber>

namespace ludora {

namespace {

constexpr qint64 kMaxIniBytes = 1024 * 1024;

bool isRegularFile(const QString& path)
{
    return QFileInfo(path).isFile();
}

} // namespace

// Sources: the simulator's docs/FileLayout.md ("Linux: /home/xxx/.local/share/VPinballX";
// "Starting with VPX 10.8.1, settings are stored in a subfolder per minor version,
// that is to say 10.8, 10.9"), and standalone/README.md's "Paths" table
// ("$HOME/.vpinball/VPinballX.ini | VPinball settings") for the builds before it.
QString simulatorSettingsFile()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    const QDir preferences(dataHome + QStringLiteral("/VPinballX"));
    QVersionNumber newest;
    QString found;
    for (const QString& name : preferences.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        qsizetype suffix = 0;
        const QVersionNumber version = QVersionNumber::fromString(name, &suffix);
        if (version.isNull() || suffix != name.size())
            continue;
        const QString ini = preferences.filePath(name) + QStringLiteral("/VPinballX.ini");
        if (isRegularFile(ini) && (found.isEmpty() || version > newest)) {
            newest = version;
            found = ini;
        }
    }
    if (!found.isEmpty())
        return found;
    const QString legacy = QDir::homePath() + QStringLiteral("/.vpinball/VPinballX.ini");
    return isRegularFile(legacy) ? legacy : QString();
}

QString tableSettingsFile(const QString& tablePath)
{
    return companionFile(tablePath, QStringLiteral(".ini"));
}

QString iniValue(const QString& path, const QString& section, const QString& key)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    QFile file;
    if (!openRegularFile(path, file))
        return {};
    const QByteArray bytes = file.read(kMaxIniBytes);
    bool inSection = false;
    QString value;
    for (const QByteArray& rawLine : bytes.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            inSection = line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (inSection && eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            value = line.mid(eq + 1).trimmed();
    }
    return value;
}

// Source: the simulator's docs/FileLayout.md, "Table's folder organization":
// companion files are searched "first along the table file, with a name matching
// the played table file, then along the table file, with a name matching the
// name of the folder containing the played table file". Its example names the
// sidecar script <table>.vbs and the backglass after the folder.
QStringList companionCandidates(const QString& tablePath, const QString& suffix)
{
    const QFileInfo table(tablePath);
    const QString folder = table.absolutePath();
    QStringList names{folder + u'/' + table.completeBaseName() + suffix};
    const QString folderName = QFileInfo(folder).fileName();
    if (!folderName.isEmpty()) {
        const QString byFolder = folder + u'/' + folderName + suffix;
        if (byFolder != names.first())
            names.append(byFolder);
    }
    return names;
}

QString companionFile(const QString& tablePath, const QString& suffix)
{
    for (const QString& candidate : companionCandidates(tablePath, suffix))
        if (isRegularFile(candidate))
            return candidate;
    return {};
}

} // namespace ludora
