#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace ludora {

// One download address of a release. "broken" is the community's mark for a
// dead link; an address that is no http(s) address ("Not Available") is dropped
// when the file is read.
struct VpsUrl {
    QString url;
    bool broken = false;
};

// A table release of a game (one entry of the game's tableFiles). Times are
// Unix milliseconds, 0 when the file gives none. What the program does not use
// (comments) is not read: reading the file stays close to parsing it.
struct VpsTableFile {
    QString id; // opaque, unique in the file
    QStringList authors;
    QString version;
    QString tableFormat; // "VPX", "FP", "FX3", ... as written (upper case)
    QStringList features; // the community's marks: "MOD", "VR", "FSS", "incl. B2S", ...
    QList<VpsUrl> urls;
    QString imgUrl;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;

    QString authorsText() const { return authors.join(QStringLiteral(", ")); }
    QString firstUrl() const; // the first address not marked broken, else the first, else empty
    bool hasFeature(QLatin1String f) const { return features.contains(f, Qt::CaseInsensitive); }
};

// A backglass, ROM or wheel picture entry: what the program shows of them.
// For ROMs, version is the ROM name.
struct VpsExtraFile {
    QString id;
    QStringList authors;
    QString version;
    QList<VpsUrl> urls;
    qint64 updatedAt = 0;
};

// A pinball machine (or an original table) with its releases.
struct VpsGame {
    QString id; // opaque, unique in the file
    QString name;
    QString manufacturer;
    int year = 0; // 0: none given or not a plausible year (1023 is read as none)
    QString type; // "SS", "EM", "PM" or empty
    QStringList theme;
    QStringList designers;
    int players = 0; // 0: unknown
    QString ipdbUrl;
    QString imgUrl;
    qint64 updatedAt = 0;
    QList<VpsTableFile> tableFiles;
    QList<VpsExtraFile> b2sFiles;
    QList<VpsExtraFile> romFiles;
    QList<VpsExtraFile> wheelArtFiles;

    // "Name (Manufacturer Year)", leaving out what is unknown: "Name (Year)", "Name".
    QString title() const;
};

// The page of a game (and release) on the community's site.
QString vpsGamePageUrl(const QString& gameId, const QString& tableFileId = {});

// The VPS database (vpsdb.json) in memory. The reader is tolerant: any field may
// be missing or of another type, and is then left empty; entries without an id
// are skipped, and so is a game or release whose id an earlier one already has
// (the first keeps it: matching by position and looking up by id then agree). What it refuses is a file that is no JSON array of games.
// A loaded database is read-only and may be shared between threads.
class VpsDatabase {
public:
    VpsDatabase() = default;

    // The largest database read or downloaded: the community's file is a few MB.
    static constexpr qint64 maxFileBytes = 64LL * 1024 * 1024;

    // The bytes of a database file: refused at once when the path is no
    // regular file (a FIFO, a device, a folder) or is larger than maxBytes.
    static std::optional<QByteArray> readFile(const QString& path, QString* error = nullptr,
                                              qint64 maxBytes = maxFileBytes);
    // Reads a file. On failure: nullopt and the reason ("... is not a VPS
    // database: ..."); the caller keeps whatever copy it had.
    static std::optional<VpsDatabase> load(const QString& path, QString* error = nullptr);
    // The same from bytes already in memory.
    static std::optional<VpsDatabase> fromJson(const QByteArray& bytes, QString* error = nullptr);
    // True when the bytes would load as a database with at least one game: the
    // check a download runs before it renames a new copy into place.
    static bool validate(const QByteArray& bytes, QString* error = nullptr);

    const QList<VpsGame>& games() const { return m_games; }
    bool isEmpty() const { return m_games.isEmpty(); }
    int tableFileCount() const;

    // Lookups by id; null when the id is not in the file.
    const VpsGame* game(const QString& gameId) const;
    // The release and, when game is given, the game that holds it.
    const VpsTableFile* tableFile(const QString& tableFileId, const VpsGame** game = nullptr) const;

private:
    void buildIndex();

    QList<VpsGame> m_games;
    QHash<QString, int> m_gameIndex; // game id -> index in m_games
    QHash<QString, QPair<int, int>> m_tableIndex; // table id -> (game, release)
};

} // namespace ludora
