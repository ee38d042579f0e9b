#pragma once

#include "maintenance/clscrc.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace ludora {

// Files up to this size are read whole in one go by the scan (their bytes then
// also serve the TableInfo reader); larger ones go through clsCRC's reader,
// which overlaps reading and checksumming.
inline constexpr qint64 kWholeReadLimit = qint64(4) << 20;

// A new table file as the scan takes it in: opened once, its size and
// modification time from the open file, its checksum from one read.
struct ScannedTableFile {
    // false: no regular file is there any more (why says so); the scan passes
    // it over.
    bool present = false;
    QString why;
    CrcFileResult crc;
    QString fileDate; // the modification time as catalogue text
    // The whole content when the file was small enough to be read at once.
    QByteArray bytes;
};

// beforeLargeFile runs once the file is open and known to be kWholeReadLimit or
// larger, before its bytes are read (the scan hands its findings over then, so
// the window is current during a long checksum). largeFiles checksums those.
ScannedTableFile readScannedTableFile(const QString& path, clsCRC& largeFiles,
                                      const std::function<void()>& beforeLargeFile);

// A file time (seconds since the epoch) as catalogue text in local time: the
// text QFileInfo::lastModified() gives through toCatalogueDate, without asking
// the system for its time zone again for every file.
QString catalogueDateOfFileTime(qint64 secondsSinceEpoch);

} // namespace ludora
