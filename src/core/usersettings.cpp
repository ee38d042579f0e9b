#include "core/usersettings.h"

#include "core/settingsstore.h"

#include <QDir>

namespace ludora {

UserSettings loadUserSettings(const SettingsStore& store)
{
    UserSettings s;
    if (auto v = settingToInteger(store.read(QStringLiteral("WINDOWSTATE"), QStringLiteral("0"))))
        s.windowState = *v;
    if (auto v = settingToNumber(store.read(QStringLiteral("WIDTH"), QStringLiteral("9570"))); v && *v > 0)
        s.width = *v;
    if (auto v = settingToNumber(store.read(QStringLiteral("HEIGHT"), QStringLiteral("6885"))); v && *v > 0)
        s.height = *v;

    const QString direction = store.read(QStringLiteral("DIRECTION"), QStringLiteral("Asc"));
    if (direction == QLatin1String("Asc") || direction == QLatin1String("Desc"))
        s.direction = direction;
    s.orderBy = store.read(QStringLiteral("ORDERBY"), QStringLiteral("Table Name"));
    if (auto v = settingToInteger(store.read(QStringLiteral("LASTPLAY"), QStringLiteral("0"))); v && *v >= 0)
        s.lastPlay = *v;
    s.filter = store.read(QStringLiteral("FILTER"), QStringLiteral("All"));
    s.sub = store.read(QStringLiteral("SUB"));
    const QString op = store.read(QStringLiteral("OPERATOR"), QStringLiteral("="));
    if (op == QLatin1String("=") || op == QLatin1String(">") || op == QLatin1String("<") || op == QLatin1String("<>"))
        s.op = op;
    if (auto v = settingToBoolean(store.read(QStringLiteral("SOUND"), QStringLiteral("False"))))
        s.sound = *v;
    if (auto v = settingToBoolean(store.read(QStringLiteral("MIN"), QStringLiteral("False"))))
        s.minimizeOnPlay = *v;
    if (auto v = settingToInteger(store.read(QStringLiteral("LASTTAB"), QStringLiteral("0"))); v && *v >= 0 && *v <= 4)
        s.lastTab = *v;
    s.lastPicDir = store.read(QStringLiteral("LASTPICDIR"));
    return s;
}

void saveUserSettings(SettingsStore& store, const UserSettings& s)
{
    store.write(QStringLiteral("DIRECTION"), s.direction);
    store.write(QStringLiteral("ORDERBY"), s.orderBy);
    store.write(QStringLiteral("OPERATOR"), s.op);
    store.write(QStringLiteral("LASTPLAY"), QString::number(s.lastPlay));
    store.write(QStringLiteral("SUB"), s.sub);
    if (s.filterSelected)
        store.write(QStringLiteral("FILTER"), s.filter);
    store.write(QStringLiteral("WIDTH"), numberSettingText(s.width));
    store.write(QStringLiteral("HEIGHT"), numberSettingText(s.height));
    store.write(QStringLiteral("SCALEHEIGHT"), numberSettingText(s.scaleHeight));
    store.write(QStringLiteral("WINDOWSTATE"), QString::number(s.windowState));
    store.write(QStringLiteral("LASTTAB"), QString::number(s.lastTab));
    store.write(QStringLiteral("SOUND"), booleanSettingText(s.sound));
    store.write(QStringLiteral("MIN"), booleanSettingText(s.minimizeOnPlay));
    if (!s.lastPicDir.isEmpty())
        store.write(QStringLiteral("LASTPICDIR"), s.lastPicDir);
    store.sync();
}

QString vpsDatabasePath(const SettingsStore& store, const QString& dataFolder)
{
    const QString path = store.read(SettingKeys::VpsDb).trimmed();
    if (!path.isEmpty())
        return path;
    return QDir(dataFolder).filePath(QStringLiteral("vpsdb.json"));
}

} // namespace ludora
