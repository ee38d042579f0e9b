#pragma once

#include "catalogue/dberror.h"

#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringView>
#include <optional>

namespace ludora {

// One record of vpLauncher.dat, the table list of the VPLauncher front end: a line
// of backslash-separated fields, name\version\crc\author\year\company\marker.
struct DatRecord {
    QString name; // field 0: compared with DisplayName when no CRC matches
    QString version; // field 1
    QString crcField; // field 2 as written in the file ("$" included)
    QString crc; // field 2 without one leading "$": compared with CRC
    QString author; // field 3
    QString year; // field 4, kept as text
    QString company; // field 5, or field 6 when field 5 is exactly "-"
    QString marker; // field 6
    bool pinMame = false; // field 6 is exactly "VPinMame"
};

// The fields a record needs; fields after the seventh are ignored.
inline constexpr int kDatFieldCount = 7;

// Cuts one line at every backslash (empty fields kept) and applies the file's
// rules. Nothing is trimmed or converted. A line with fewer than seven fields,
// an empty line included, is not a record: nullopt.
std::optional<DatRecord> parseDatLine(QStringView line);

// vpLauncher.dat read line by line, as the program reads text files (UTF-8
// when the whole file is UTF-8, Windows-1252 otherwise, a byte-order mark
// dropped; a line ends at LF, a CR before it dropped), without ever holding
// more than one line: the file is read twice, once to count its lines and
// choose its encoding, once to hand them over. A line longer than
// kMaxDatLineBytes is handed over empty (it is no record).
inline constexpr qsizetype kMaxDatLineBytes = qsizetype(16) * 1024 * 1024;
class DatFileLines {
public:
    // Only a regular file is opened: a FIFO, a device or a folder is refused
    // before anything is read. False with the reason.
    bool open(const QString& path, DbError* error);
    int lineCount() const { return m_lines; }
    // The next line; false at the end of the file or when it cannot be read
    // (error() then says why).
    bool next(QString* line);
    const DbError& error() const { return m_error; }

private:
    bool fill();
    bool fail(const QString& description);

    QFile m_file;
    QByteArray m_buffer;
    qsizetype m_at = 0;
    bool m_utf8 = true;
    bool m_first = true;
    int m_lines = 0;
    DbError m_error;
};

} // namespace ludora
