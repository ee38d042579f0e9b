#include "standalone/pinmamefolders.h"

#include "standalone/simulatorfiles.h"

#include <QDir>
#include <QFileInfo>

namespace ludora {

namespace {

// The PinMAME folder a settings file names. 10.8.1 moved PinMAME into a plugin
// whose setting lives in [Plugin.PinMAME]; the 10.8.0 standalone build read it
// from [Standalone].
QString configuredFolder(const QString& ini)
{
    QString value = iniValue(ini, QStringLiteral("Plugin.PinMAME"), QStringLiteral("PinMAMEPath"));
    if (value.isEmpty())
        value = iniValue(ini, QStringLiteral("Standalone"), QStringLiteral("PinMAMEPath"));
    return value;
}

} // namespace

// Sources: the simulator's standalone/README.md, "Paths": "$HOME/.pinmame/roms |
// PinMAME ROMs directory", and "The PinMAMEPath entry in the [Standalone] section
// of VPinballX.ini will only be used if no pinmame folder exists in the current
// table directory. If not set $HOME/.pinmame will be used."; docs/FileLayout.md
// ("pinmame/ <= PinMAME plugin will look here for rom, nvram, config"); and its
// issue #2664 (ROMs "just put it next to the table" in pinmame/roms). A relative
// PinMAMEPath ("./", as Batocera sets it) is taken against the table's folder,
// as the README says of VPRegPath's "./".
QStringList pinmameFolders(const QString& tablePath, const QString& simulatorIni)
{
    const QString tableFolder = QFileInfo(tablePath).absolutePath();
    QStringList folders{QDir::cleanPath(tableFolder + QStringLiteral("/pinmame"))};
    QString configured = configuredFolder(tableSettingsFile(tablePath));
    if (configured.isEmpty())
        configured = configuredFolder(simulatorIni);
    if (!configured.isEmpty()) {
        if (configured.startsWith(QStringLiteral("~/")))
            configured = QDir::homePath() + configured.mid(1);
        else if (QDir::isRelativePath(configured))
            configured = tableFolder + u'/' + configured;
        folders.append(QDir::cleanPath(configured));
    } else {
        folders.append(QDir::cleanPath(QDir::homePath() + QStringLiteral("/.pinmame")));
    }
    folders.removeDuplicates();
    return folders;
}

QStringList pinmameFolders(const QString& tablePath)
{
    return pinmameFolders(tablePath, simulatorSettingsFile());
}

} // namespace ludora
