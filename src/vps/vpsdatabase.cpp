#include "vps/vpsdatabase.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>

namespace ludora {

namespace {

// Text of a field that should be text; numbers are written out, anything else is empty.
QString text(const QJsonObject& o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (v.isString())
        return v.toString().trimmed();
    if (v.isDouble()) {
        const double d = v.toDouble();
        return d == qint64(d) ? QString::number(qint64(d)) : QString::number(d);
    }
    return {};
}

QStringList textList(const QJsonObject& o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    QStringList out;
    if (v.isString()) {   // a single name where a list belongs
        if (!v.toString().trimmed().isEmpty())
            out << v.toString().trimmed();
        return out;
    }
    const QJsonArray a = v.toArray();
    out.reserve(a.size());
    for (const QJsonValue& e : a) {
        const QString t = e.isString() ? e.toString().trimmed() : QString();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// Whole numbers written as numbers or as text ("1991"); 0 for anything else.
qint64 number(const QJsonObject& o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (v.isDouble()) {
        const double d = v.toDouble();
        return d >= 0 && d < 9.0e15 ? qint64(d) : 0;
    }
    if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        return ok && n >= 0 ? n : 0;
    }
    return 0;
}

// Only addresses a browser would open are kept ("Not Available" is no address).
bool isWebAddress(const QString& url)
{
    return url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
           || url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
}

QString webAddress(const QJsonObject& o, QLatin1StringView key)
{
    const QString url = text(o, key);
    return isWebAddress(url) ? url : QString();
}

QList<VpsUrl> urls(const QJsonObject& o)
{
    QList<VpsUrl> out;
    for (const QJsonValue& e : o.value(QLatin1StringView("urls")).toArray()) {
        const QJsonObject u = e.toObject();
        const QString url = text(u, QLatin1StringView("url"));
        if (isWebAddress(url))
            out.append({url, u.value(QLatin1StringView("broken")).toBool(false)});
    }
    return out;
}

VpsTableFile readTableFile(const QJsonObject& o)
{
    VpsTableFile t;
    t.id = text(o, QLatin1StringView("id"));
    t.authors = textList(o, QLatin1StringView("authors"));
    t.version = text(o, QLatin1StringView("version"));
    t.tableFormat = text(o, QLatin1StringView("tableFormat")).toUpper();
    t.features = textList(o, QLatin1StringView("features"));
    t.urls = urls(o);
    t.imgUrl = webAddress(o, QLatin1StringView("imgUrl"));
    t.comment = text(o, QLatin1StringView("comment"));
    t.createdAt = number(o, QLatin1StringView("createdAt"));
    t.updatedAt = number(o, QLatin1StringView("updatedAt"));
    return t;
}

VpsExtraFile readExtraFile(const QJsonObject& o)
{
    VpsExtraFile f;
    f.id = text(o, QLatin1StringView("id"));
    f.authors = textList(o, QLatin1StringView("authors"));
    f.version = text(o, QLatin1StringView("version"));
    f.urls = urls(o);
    f.imgUrl = webAddress(o, QLatin1StringView("imgUrl"));
    f.comment = text(o, QLatin1StringView("comment"));
    f.updatedAt = number(o, QLatin1StringView("updatedAt"));
    return f;
}

QList<VpsExtraFile> extraFiles(const QJsonObject& o, QLatin1StringView key)
{
    QList<VpsExtraFile> out;
    for (const QJsonValue& e : o.value(key).toArray())
        if (e.isObject())
            out.append(readExtraFile(e.toObject()));
    return out;
}

VpsGame readGame(const QJsonObject& o)
{
    VpsGame g;
    g.id = text(o, QLatin1StringView("id"));
    g.name = text(o, QLatin1StringView("name"));
    g.manufacturer = text(o, QLatin1StringView("manufacturer"));
    const qint64 year = number(o, QLatin1StringView("year"));
    g.year = year >= 1850 && year <= 2200 ? int(year) : 0;   // 1023 and the like: unknown
    g.type = text(o, QLatin1StringView("type")).toUpper();
    g.theme = textList(o, QLatin1StringView("theme"));
    g.designers = textList(o, QLatin1StringView("designers"));
    const qint64 players = number(o, QLatin1StringView("players"));
    g.players = players > 0 && players < 100 ? int(players) : 0;
    g.ipdbUrl = webAddress(o, QLatin1StringView("ipdbUrl"));
    g.imgUrl = webAddress(o, QLatin1StringView("imgUrl"));
    g.updatedAt = number(o, QLatin1StringView("updatedAt"));
    for (const QJsonValue& e : o.value(QLatin1StringView("tableFiles")).toArray()) {
        if (!e.isObject())
            continue;
        VpsTableFile t = readTableFile(e.toObject());
        if (!t.id.isEmpty())
            g.tableFiles.append(std::move(t));
    }
    g.b2sFiles = extraFiles(o, QLatin1StringView("b2sFiles"));
    g.romFiles = extraFiles(o, QLatin1StringView("romFiles"));
    g.wheelArtFiles = extraFiles(o, QLatin1StringView("wheelArtFiles"));
    return g;
}

} // namespace

QString VpsTableFile::firstUrl() const
{
    for (const VpsUrl& u : urls)
        if (!u.broken)
            return u.url;
    return urls.isEmpty() ? QString() : urls.first().url;
}

QString VpsGame::title() const
{
    QStringList inBrackets;
    if (!manufacturer.isEmpty())
        inBrackets << manufacturer;
    if (year > 0)
        inBrackets << QString::number(year);
    if (inBrackets.isEmpty())
        return name;
    return name + QStringLiteral(" (") + inBrackets.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QString vpsGamePageUrl(const QString& gameId, const QString& tableFileId)
{
    QString url = QStringLiteral("https://virtualpinballspreadsheet.github.io/?game=")
                  + QString::fromLatin1(QUrl::toPercentEncoding(gameId)) + QStringLiteral("&fileType=table");
    if (!tableFileId.isEmpty())
        url += QLatin1Char('#') + QString::fromLatin1(QUrl::toPercentEncoding(tableFileId));
    return url;
}

std::optional<VpsDatabase> VpsDatabase::load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read the VPS database %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QString why;
    auto db = fromJson(file.readAll(), &why);
    if (!db && error)
        *error = QStringLiteral("%1 is not a VPS database: %2").arg(path, why);
    return db;
}

std::optional<VpsDatabase> VpsDatabase::fromJson(const QByteArray& bytes, QString* error)
{
    auto fail = [&](const QString& why) -> std::optional<VpsDatabase> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(QStringLiteral("%1 at byte %2").arg(parseError.errorString()).arg(parseError.offset));
    if (!doc.isArray())
        return fail(QStringLiteral("the file holds no list of games"));

    VpsDatabase db;
    const QJsonArray games = doc.array();
    db.m_games.reserve(games.size());
    for (const QJsonValue& e : games) {
        if (!e.isObject())
            continue;
        VpsGame g = readGame(e.toObject());
        if (!g.id.isEmpty() && !g.name.isEmpty())
            db.m_games.append(std::move(g));
    }
    if (db.m_games.isEmpty())
        return fail(QStringLiteral("the file holds no games"));
    db.buildIndex();
    return db;
}

bool VpsDatabase::validate(const QByteArray& bytes, QString* error)
{
    return fromJson(bytes, error).has_value();
}

void VpsDatabase::buildIndex()
{
    m_gameIndex.reserve(m_games.size());
    for (int g = 0; g < m_games.size(); ++g) {
        m_gameIndex.insert(m_games[g].id, g);   // a repeated id: the last one wins
        const QList<VpsTableFile>& files = m_games[g].tableFiles;
        for (int t = 0; t < files.size(); ++t)
            m_tableIndex.insert(files[t].id, {g, t});
    }
}

int VpsDatabase::tableFileCount() const
{
    return int(m_tableIndex.size());
}

const VpsGame* VpsDatabase::game(const QString& gameId) const
{
    const auto it = m_gameIndex.constFind(gameId);
    return it == m_gameIndex.constEnd() ? nullptr : &m_games[*it];
}

const VpsTableFile* VpsDatabase::tableFile(const QString& tableFileId, const VpsGame** game) const
{
    const auto it = m_tableIndex.constFind(tableFileId);
    if (it == m_tableIndex.constEnd())
        return nullptr;
    if (game)
        *game = &m_games[it->first];
    return &m_games[it->first].tableFiles[it->second];
}

} // namespace ludora
