#include "vps/vpsdatabase.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ludora {

namespace {

// The parsed document is walked as CBOR (the same data, shared, not copied).
// Each field is looked up by its key, which compares the keys in place: turning
// every key of an object into a value or a string to compare costs more than
// the lookups in objects of a dozen keys.
using Map = QCborMap;
using Value = QCborValue;

template <qsizetype N> Value field(const Map& m, const char (&key)[N])
{
    return m.value(QLatin1StringView(key, N - 1));
}

// The database is written by strangers: a text or a list longer than any the
// shared database holds (its longest text is 162 characters, its longest list of
// names 34) is cut here, so that nothing a command copies from it per table (a
// game's name, a release's authors) can make a listing of gigabytes.
constexpr qsizetype kMaxTextLength = 2000;
constexpr qsizetype kMaxListLength = 500;

// Text of a field that should be text; numbers are written out, anything else is empty.
QString text(const Value& v)
{
    if (v.isString()) {
        QString t = v.toString();
        t.truncate(kMaxTextLength);
        return t.trimmed();
    }
    if (v.isInteger())
        return QString::number(v.toInteger());
    if (v.isDouble()) {
        // Whole numbers within qint64 are written without a fraction; anything
        // else (1e308, NaN) as the number it is: the cast is defined only inside.
        const double d = v.toDouble();
        if (d >= -9.0e18 && d <= 9.0e18 && d == std::trunc(d))
            return QString::number(qint64(d));
        return QString::number(d);
    }
    return {};
}

QStringList textList(const Value& v)
{
    QStringList out;
    if (v.isString()) { // a single name where a list belongs
        QString t = text(v);
        if (!t.isEmpty())
            out << t;
        return out;
    }
    if (!v.isArray())
        return out;
    const QCborArray a = v.toArray();
    out.reserve(std::min(a.size(), kMaxListLength));
    for (auto it = a.constBegin(); it != a.constEnd() && out.size() < kMaxListLength; ++it) {
        if (!it->isString())
            continue;
        QString t = text(*it);
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// Whole numbers written as numbers or as text ("1991"); 0 for anything else.
qint64 number(const Value& v)
{
    if (v.isInteger())
        return std::max<qint64>(0, v.toInteger());
    if (v.isDouble()) {
        const double d = v.toDouble();
        // The bound lies just below 2^53, up to which a double holds whole numbers exactly, so the
        // cast neither overflows nor loses digits. A fraction is cut off: 3.9 gives 3.
        return d >= 0 && d < 9.0e15 ? qint64(d) : 0;
    }
    if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        // The whole text has to be a number: "1991a" clears ok and gives 0.
        return ok && n >= 0 ? n : 0;
    }
    return 0;
}

// Most formats are written in capitals already; those keep their text.
QString upper(QString s)
{
    // as_const keeps the loop from detaching the shared string, which would copy it just to read
    // it.
    for (const QChar c : std::as_const(s))
        if (c.isLower())
            return s.toUpper();
    return s;
}

// Only addresses a browser would open are kept ("Not Available" is no address).
bool isWebAddress(const QString& url)
{
    if (url.size() < 8 || (url.front() != u'h' && url.front() != u'H'))
        return false; // most odd values, without two comparisons
    return url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
        || url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
}

QString webAddress(const Value& v)
{
    QString url = text(v);
    return isWebAddress(url) ? url : QString();
}

template <typename F> void forEachMap(const Value& v, F f)
{
    if (!v.isArray())
        return;
    const QCborArray a = v.toArray();
    for (auto it = a.constBegin(); it != a.constEnd(); ++it)
        if (it->isMap())
            f(it->toMap());
}

// An upper bound for reserve, not a count of results: entries may still be dropped while they are
// read.
qsizetype sizeOf(const Value& v)
{
    return v.isArray() ? v.toArray().size() : 0;
}

QList<VpsUrl> urls(const Value& v)
{
    QList<VpsUrl> out;
    out.reserve(sizeOf(v));
    forEachMap(v, [&](const Map& u) {
        VpsUrl url{text(field(u, "url")), false};
        if (!isWebAddress(url.url))
            return;
        // Only the JSON value true counts; a text "true" or a 1 leaves the address unmarked.
        url.broken = field(u, "broken").isTrue();
        out.append(std::move(url));
    });
    return out;
}

VpsTableFile readTableFile(const Map& o)
{
    VpsTableFile t;
    t.id = text(field(o, "id"));
    if (t.id.isEmpty())
        return t; // left out by the caller
    t.authors = textList(field(o, "authors"));
    t.version = text(field(o, "version"));
    t.tableFormat = upper(text(field(o, "tableFormat")));
    t.features = textList(field(o, "features"));
    t.urls = urls(field(o, "urls"));
    t.imgUrl = webAddress(field(o, "imgUrl"));
    t.createdAt = number(field(o, "createdAt"));
    t.updatedAt = number(field(o, "updatedAt"));
    return t;
}

// The id may be empty here: extraFiles appends each object without testing it, and buildIndex does
// not index these entries.
VpsExtraFile readExtraFile(const Map& o)
{
    VpsExtraFile f;
    f.id = text(field(o, "id"));
    f.authors = textList(field(o, "authors"));
    f.version = text(field(o, "version"));
    f.urls = urls(field(o, "urls"));
    f.updatedAt = number(field(o, "updatedAt"));
    return f;
}

QList<VpsExtraFile> extraFiles(const Value& v)
{
    QList<VpsExtraFile> out;
    out.reserve(sizeOf(v));
    forEachMap(v, [&](const Map& o) { out.append(readExtraFile(o)); });
    return out;
}

VpsGame readGame(const Map& o)
{
    VpsGame g;
    g.id = text(field(o, "id"));
    g.name = text(field(o, "name"));
    if (g.id.isEmpty() || g.name.isEmpty())
        return g; // left out by the caller
    g.manufacturer = text(field(o, "manufacturer"));
    const qint64 year = number(field(o, "year"));
    g.year = year >= 1850 && year <= 2200 ? int(year) : 0; // 1023 and the like: unknown
    g.type = upper(text(field(o, "type")));
    g.theme = textList(field(o, "theme"));
    g.designers = textList(field(o, "designers"));
    const qint64 players = number(field(o, "players"));
    g.players = players > 0 && players < 100 ? int(players) : 0;
    g.ipdbUrl = webAddress(field(o, "ipdbUrl"));
    g.imgUrl = webAddress(field(o, "imgUrl"));
    g.updatedAt = number(field(o, "updatedAt"));
    const Value tables = field(o, "tableFiles");
    g.tableFiles.reserve(sizeOf(tables));
    forEachMap(tables, [&](const Map& t) {
        VpsTableFile file = readTableFile(t);
        if (!file.id.isEmpty())
            g.tableFiles.append(std::move(file));
    });
    g.b2sFiles = extraFiles(field(o, "b2sFiles"));
    g.romFiles = extraFiles(field(o, "romFiles"));
    g.wheelArtFiles = extraFiles(field(o, "wheelArtFiles"));
    return g;
}

} // namespace

QString VpsTableFile::firstUrl() const
{
    for (const VpsUrl& u : urls)
        if (!u.broken)
            return u.url;
    // Reached when there is no address or each one is marked broken; first() must not be called on
    // an empty list.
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

std::optional<QByteArray> VpsDatabase::readFile(const QString& path, QString* error, qint64 maxBytes)
{
    const auto fail = [&](const QString& why) -> std::optional<QByteArray> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // Opened without waiting (a FIFO would wait for a writer), then looked at:
    // only a regular file is read, and only up to the size a download may have.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool folder = S_ISDIR(st.st_mode);
        ::close(fd);
        return fail(folder ? QStringLiteral("it is a folder") : QStringLiteral("it is not a regular file"));
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        return fail(QStringLiteral("it is larger than %1 MB").arg(maxBytes / (1024 * 1024)));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    // One byte past the size tells a file that grew meanwhile from one that did not.
    QByteArray bytes = file.read(qint64(st.st_size) + 1);
    if (bytes.size() > st.st_size)
        return fail(QStringLiteral("it changed while it was read (another program is writing it)"));
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    return bytes;
}

std::optional<VpsDatabase> VpsDatabase::load(const QString& path, QString* error)
{
    QString why;
    const std::optional<QByteArray> bytes = readFile(path, &why);
    if (!bytes) {
        if (error)
            *error = QStringLiteral("Cannot read the VPS database %1: %2").arg(path, why);
        return std::nullopt;
    }
    auto db = fromJson(*bytes, &why);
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
    const QCborArray games = QCborArray::fromJsonArray(doc.array()); // shares the parsed data
    db.m_games.reserve(games.size());
    QSet<QString> gameIds, tableIds;
    for (auto it = games.constBegin(); it != games.constEnd(); ++it) {
        if (!it->isMap())
            continue;
        VpsGame g = readGame(it->toMap());
        if (g.id.isEmpty() || g.name.isEmpty() || gameIds.contains(g.id))
            continue;
        gameIds.insert(g.id);
        g.tableFiles.removeIf([&](const VpsTableFile& t) {
            if (tableIds.contains(t.id))
                return true;
            tableIds.insert(t.id);
            return false;
        });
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
        m_gameIndex.insert(m_games[g].id, g); // ids are unique: the reader keeps the first of each
        const QList<VpsTableFile>& files = m_games[g].tableFiles;
        for (int t = 0; t < files.size(); ++t)
            m_tableIndex.insert(files[t].id, {g, t});
    }
}

// Counts distinct ids, so releases that share one count once.
int VpsDatabase::tableFileCount() const
{
    return int(m_tableIndex.size());
}

// The pointer leads into m_games and is good only as long as this database lives.
const VpsGame* VpsDatabase::game(const QString& gameId) const
{
    const auto it = m_gameIndex.constFind(gameId);
    return it == m_gameIndex.constEnd() ? nullptr : &m_games[*it];
}

// On a miss *game is not written, so the caller should test the returned pointer before using it.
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
