#include "vps/vpsdatabase.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>

namespace ludora {

namespace {

// Each object is walked once, field by field: far quicker than a lookup per
// field name, which is what keeps reading close to the bare parse.
using Field = QLatin1StringView;

// Text of a field that should be text; numbers are written out, anything else is empty.
QString text(const QJsonValue& v)
{
    if (v.isString())
        return v.toString().trimmed();
    if (v.isDouble()) {
        const double d = v.toDouble();
        return d == qint64(d) ? QString::number(qint64(d)) : QString::number(d);
    }
    return {};
}

QStringList textList(const QJsonValue& v)
{
    QStringList out;
    if (v.isString()) {   // a single name where a list belongs
        if (!v.toString().trimmed().isEmpty())
            out << v.toString().trimmed();
        return out;
    }
    const QJsonArray a = v.toArray();
    out.reserve(a.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QJsonValue e = a.at(i);
        const QString t = e.isString() ? e.toString().trimmed() : QString();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// Whole numbers written as numbers or as text ("1991"); 0 for anything else.
qint64 number(const QJsonValue& v)
{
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

QString webAddress(const QJsonValue& v)
{
    QString url = text(v);
    return isWebAddress(url) ? url : QString();
}

QList<VpsUrl> urls(const QJsonValue& v)
{
    QList<VpsUrl> out;
    const QJsonArray a = v.toArray();
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QJsonObject u = a.at(i).toObject();
        VpsUrl url;
        for (auto it = u.constBegin(); it != u.constEnd(); ++it) {
            const QString key = it.key();
            if (key == Field("url"))
                url.url = text(it.value());
            else if (key == Field("broken"))
                url.broken = it.value().toBool(false);
        }
        if (isWebAddress(url.url))
            out.append(std::move(url));
    }
    return out;
}

template<typename F>
void forEachObject(const QJsonValue& v, F f)
{
    const QJsonArray a = v.toArray();
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QJsonValue e = a.at(i);
        if (e.isObject())
            f(e.toObject());
    }
}

VpsTableFile readTableFile(const QJsonObject& o)
{
    VpsTableFile t;
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        const QString key = it.key();
        const QJsonValue v = it.value();
        if (key == Field("id"))
            t.id = text(v);
        else if (key == Field("authors"))
            t.authors = textList(v);
        else if (key == Field("version"))
            t.version = text(v);
        else if (key == Field("tableFormat"))
            t.tableFormat = text(v).toUpper();
        else if (key == Field("features"))
            t.features = textList(v);
        else if (key == Field("urls"))
            t.urls = urls(v);
        else if (key == Field("imgUrl"))
            t.imgUrl = webAddress(v);
        else if (key == Field("comment"))
            t.comment = text(v);
        else if (key == Field("createdAt"))
            t.createdAt = number(v);
        else if (key == Field("updatedAt"))
            t.updatedAt = number(v);
    }
    return t;
}

VpsExtraFile readExtraFile(const QJsonObject& o)
{
    VpsExtraFile f;
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        const QString key = it.key();
        const QJsonValue v = it.value();
        if (key == Field("id"))
            f.id = text(v);
        else if (key == Field("authors"))
            f.authors = textList(v);
        else if (key == Field("version"))
            f.version = text(v);
        else if (key == Field("urls"))
            f.urls = urls(v);
        else if (key == Field("imgUrl"))
            f.imgUrl = webAddress(v);
        else if (key == Field("comment"))
            f.comment = text(v);
        else if (key == Field("updatedAt"))
            f.updatedAt = number(v);
    }
    return f;
}

QList<VpsExtraFile> extraFiles(const QJsonValue& v)
{
    QList<VpsExtraFile> out;
    forEachObject(v, [&](const QJsonObject& o) { out.append(readExtraFile(o)); });
    return out;
}

VpsGame readGame(const QJsonObject& o)
{
    VpsGame g;
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        const QString key = it.key();
        const QJsonValue v = it.value();
        if (key == Field("id")) {
            g.id = text(v);
        } else if (key == Field("name")) {
            g.name = text(v);
        } else if (key == Field("manufacturer")) {
            g.manufacturer = text(v);
        } else if (key == Field("year")) {
            const qint64 year = number(v);
            g.year = year >= 1850 && year <= 2200 ? int(year) : 0;   // 1023 and the like: unknown
        } else if (key == Field("type")) {
            g.type = text(v).toUpper();
        } else if (key == Field("theme")) {
            g.theme = textList(v);
        } else if (key == Field("designers")) {
            g.designers = textList(v);
        } else if (key == Field("players")) {
            const qint64 players = number(v);
            g.players = players > 0 && players < 100 ? int(players) : 0;
        } else if (key == Field("ipdbUrl")) {
            g.ipdbUrl = webAddress(v);
        } else if (key == Field("imgUrl")) {
            g.imgUrl = webAddress(v);
        } else if (key == Field("updatedAt")) {
            g.updatedAt = number(v);
        } else if (key == Field("tableFiles")) {
            forEachObject(v, [&](const QJsonObject& t) {
                VpsTableFile file = readTableFile(t);
                if (!file.id.isEmpty())
                    g.tableFiles.append(std::move(file));
            });
        } else if (key == Field("b2sFiles")) {
            g.b2sFiles = extraFiles(v);
        } else if (key == Field("romFiles")) {
            g.romFiles = extraFiles(v);
        } else if (key == Field("wheelArtFiles")) {
            g.wheelArtFiles = extraFiles(v);
        }
    }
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
    for (qsizetype i = 0; i < games.size(); ++i) {
        const QJsonValue e = games.at(i);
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
