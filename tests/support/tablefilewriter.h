#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QSize>
#include <QString>

namespace ludora::test {

// Writes compound files shaped like Visual Pinball table files, for tests and
// benchmarks. Elements are named by path with "/" between storages
// ("GameStg/GameData"); storages on the way are made as needed, and elements
// come out in the order the file's directory sorts them, as in any compound file.
//
//   TableFileWriter().info("TableName", "Firepower").screenshot(pngBytes).write(path);
class TableFileWriter {
public:
    // Somewhat like a real table: a GameStg storage with a few streams.
    static TableFileWriter typicalTable();

    TableFileWriter& stream(const QString& path, const QByteArray& bytes);
    TableFileWriter& storage(const QString& path); // an empty storage

    // Streams of "TableInfo": text as UTF-16LE without terminator (what the
    // simulator writes), or one byte per character in Windows-1252.
    TableFileWriter& info(const QString& name, const QString& text);
    TableFileWriter& info8Bit(const QString& name, const QString& text);
    TableFileWriter& infoBytes(const QString& name, const QByteArray& bytes);
    TableFileWriter& screenshot(const QByteArray& pictureFileBytes);

    // The whole compound file.
    QByteArray bytes() const;
    // Writes the file (folders made as needed); false when it cannot be written.
    bool write(const QString& path) const;

private:
    struct Element {
        QString path;
        QByteArray bytes;
        bool isStorage = false;
    };
    QList<Element> m_elements;
};

// Text as the simulator stores it: UTF-16LE, no byte-order mark, no terminator.
QByteArray utf16le(const QString& text);
// A picture file's bytes ("PNG", "JPEG", "BMP", ...) of one colour with a white
// diagonal, so a shown picture can be told from an empty box.
QByteArray pictureFile(const char* format, QSize size, QColor colour);
// Bytes that are not a compound file at all.
QByteArray notACompoundFile();

} // namespace ludora::test
