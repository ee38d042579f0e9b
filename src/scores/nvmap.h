#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QString>
#include <optional>

namespace ludora {

// One game's map of its non-volatile memory, as the Pinball Memory Maps describe
// it (a <rom>.map.json on the memory layout of a platforms/<name>.json). Only what
// the high scores need is kept: the scores and initials of the high-score table and
// of the mode champions, the last game's scores, the date of the last save and the
// checksummed ranges. Every address and length is checked when the map is read, so
// decoding never meets a descriptor it cannot bound.

enum class NvNibble { Both, Low, High };

// A region of memory that PinMAME keeps in the .nv file, which holds the regions
// one after another in the order of the platform's memory layout.
struct NvRegion {
    quint32 address = 0;
    quint32 size = 0;
    NvNibble nibble = NvNibble::Both;
    quint32 fileOffset = 0;
};

struct NvPlatform {
    bool littleEndian = false;
    QList<NvRegion> nvram;
};

// Where and how one value is stored.
struct NvDescriptor {
    enum class Encoding { Ch, Bcd, Int, Bool, Bits, Enum, Raw, WpcRtc, Dipsw, Unsupported };
    enum class Null { Ignore, Truncate, Terminate };
    Encoding encoding = Encoding::Unsupported;
    QList<quint32> addresses; // one per byte or nibble, in storage order
    std::optional<NvNibble> nibble; // overrides the region's
    std::optional<bool> littleEndian; // overrides the platform's
    quint8 mask = 0xFF;
    Null null = Null::Ignore;
    quint64 scale = 1;
    qint64 offset = 0;
    QString suffix;
    bool invert = false; // bool: zero is true
    // enum: the texts by index; bits: the numbers summed for the bits set; dipsw:
    // the texts by the switches' combined value.
    QStringList values;
};

// A high score or a mode champion: the label, the initials where the game keeps
// them, the score (a mode champion may keep a count instead).
struct NvScoreEntry {
    QString label;
    QString shortLabel;
    std::optional<NvDescriptor> initials;
    std::optional<NvDescriptor> score;
};

struct NvChecksum {
    bool sixteenBit = false;
    QString label;
    quint32 start = 0;
    quint32 end = 0; // inclusive
    quint32 groupings = 0; // 0: the whole range is one group
    std::optional<quint32> checksumAt; // a checksum kept apart from its range
};

struct NvMap {
    QString file; // the map's path inside the maps folder
    NvPlatform platform;
    std::optional<QString> charMap;
    QList<NvScoreEntry> highScores;
    QList<NvScoreEntry> modeChampions;
    QList<NvScoreEntry> lastGame; // game_state.scores (labels "Player 1", ...)
    std::optional<NvDescriptor> lastPlayed;
    QList<NvChecksum> checksums;
};

// The longest value a descriptor may cover, in bytes or nibbles: a score of 64
// BCD nibbles is far past any game; a longer one is a broken map.
constexpr int kMaxDescriptorUnits = 64;
// The most entries of each list and checksummed ranges a map may hold.
constexpr int kMaxMapEntries = 4096;

// Reads a platform file's memory layout. Empty with error set when it is broken.
std::optional<NvPlatform> parseNvPlatform(const QJsonObject& json, QString* error);
// Reads a map on its platform. Empty with error set when it is broken.
std::optional<NvMap> parseNvMap(const QJsonObject& json, const NvPlatform& platform, QString* error);
// The platform a map names in its _metadata (empty when it names none).
QString nvMapPlatformName(const QJsonObject& json);
// One descriptor of a map ("where" names it in the error). sharedValues: the map's
// _metadata.values, which a descriptor's "values" may name instead of listing them.
std::optional<NvDescriptor> parseNvDescriptor(const QJsonObject& json, const QJsonObject& sharedValues,
                                              const QString& where, QString* error);
// A JSON file's object: empty with error set when it is not one.
std::optional<QJsonObject> parseJsonObject(const QByteArray& bytes, QString* error);

} // namespace ludora
