#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace ludora {

// One record of vpLauncher.dat, the table list of the VPLauncher front end: a line
// of backslash-separated fields, name\version\crc\author\year\company\marker.
struct DatRecord {
    QString name;       // field 0: compared with DisplayName when no CRC matches
    QString version;    // field 1
    QString crcField;   // field 2 as written in the file ("$" included)
    QString crc;        // field 2 without one leading "$": compared with CRC
    QString author;     // field 3
    QString year;       // field 4, kept as text
    QString company;    // field 5, or field 6 when field 5 is exactly "-"
    QString marker;     // field 6
    bool pinMame = false;   // field 6 is exactly "VPinMame"
};

// The fields a record needs; fields after the seventh are ignored.
inline constexpr int kDatFieldCount = 7;

// Cuts one line at every backslash (empty fields kept) and applies the file's
// rules. Nothing is trimmed or converted. A line with fewer than seven fields,
// an empty line included, is not a record: nullopt.
std::optional<DatRecord> parseDatLine(QStringView line);

} // namespace ludora
