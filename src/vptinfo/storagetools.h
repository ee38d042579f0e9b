#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>

namespace ludora {

// What a Visual Pinball table file (an OLE compound file) says about itself in
// its "TableInfo" storage. Table files are only ever read here.

// The ten standard stream names of TableInfo, in their fixed order.
const std::array<QString, 10>& standardStreamNames();

// One open table file. Everything is released when the object goes away, so a
// caller that wants a fresh look at the file simply makes a new one. Works on a
// file on disk or on the bytes of one in memory. Every failure is absorbed: a
// file that cannot be opened behaves like a file without TableInfo.
class TableInfoFile {
public:
    explicit TableInfoFile(const QString& path);
    // The bytes are copied, so the caller's buffer may go at once (bytes handed
    // over with std::move are taken as they are).
    static TableInfoFile fromBytes(QByteArray bytes);
    ~TableInfoFile();
    TableInfoFile(TableInfoFile&& other) noexcept;
    TableInfoFile& operator=(TableInfoFile&& other) noexcept;
    TableInfoFile(const TableInfoFile&) = delete;
    TableInfoFile& operator=(const TableInfoFile&) = delete;

    // The file opened as a compound file.
    bool isOpen() const;
    // Why the file was not opened: "not a compound file", "not a regular
    // file", or what is damaged or beyond what a table holds in its structure
    // (see compoundfilecheck.h); empty when it was opened.
    QString refusal() const;
    // The root holds an element named exactly "TableInfo" (of any kind).
    bool hasTableInfo() const;

    // The raw content of the stream TableInfo/name; nothing when the storage or
    // the stream is missing or cannot be read.
    std::optional<QByteArray> streamBytes(const QString& name) const;
    // The same as text (see decodeStreamText); empty on any failure.
    QString readText(const QString& name) const;

    // The names of the streams of TableInfo, in the order of the file's
    // directory; sub-storages are left out.
    QStringList streamNames() const;
    // Appends the names of the streams outside the standard set, in directory
    // order; returns how many elements of every kind TableInfo holds (0 when the
    // storage cannot be opened).
    int listCustomStreams(QStringList* list) const;

    // The picture in the Screenshot stream. False, with image untouched, when
    // the stream is missing, empty or not a picture in one of the raster
    // formats of pictures/rasterimage.h. format gets the
    // image format found from the bytes ("png", "jpeg", ...).
    bool readScreenshot(QImage* image, QByteArray* format = nullptr) const;

private:
    TableInfoFile();
    struct Handles;
    std::unique_ptr<Handles> m_h;
};

// The text of a stream. Table files store texts as UTF-16LE without terminator;
// older or foreign writers store one byte per character in Windows-1252. Bytes of
// even length that look like UTF-16 are decoded as UTF-16LE, others as
// Windows-1252; any NUL left is removed.
QString decodeStreamText(const QByteArray& bytes);

// Whether a picture's bytes decode, and as which format and size. No picture:
// format empty and size invalid.
struct PictureFacts {
    QByteArray format;
    QSize size;
};
PictureFacts inspectPicture(const QByteArray& bytes);

// The module's operations as the windows use them. Each one opens the file
// anew and releases it before it returns; none reports anything to the user.
bool HasTableInfo(const QString& file);
QString ReadTableInfoStream(const QString& file, const QString& stream);
int ListCustomStreams(const QString& file, QStringList& list);
bool IsStandardStreamName(const QString& name);
// The screenshot of the file as a picture; a null image on any failure.
QImage ReadScreenshot(const QString& file);

} // namespace ludora
