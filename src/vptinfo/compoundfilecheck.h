#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <map>

namespace ludora {

// The structure of a table file (an OLE compound file) checked before the
// compound-file library sees it. Some versions of that library walk the
// directory recursively and insert children one by one into a sorted list, so a
// few megabytes of hostile directory overflow the stack or take minutes; a chain
// of sectors that several streams share makes it read the same megabyte a
// thousand times. The check reads the header, the FAT and the directory itself
// (in time and memory proportional to the file), and the library is then shown
// a view of the file whose directory holds only what the program reads: the
// root, the TableInfo storage and TableInfo's own elements, in a balanced tree.
// Every sector of every stream of TableInfo is checked to belong to that stream
// alone, so the bytes read from one file never exceed the file's size.

// Reads n bytes at offset into to; false when they are not all there.
using CompoundFileReader = std::function<bool(char* to, qint64 n, qint64 offset)>;

// The most elements TableInfo may hold (a table has ten texts and a few of the
// author's own), and the most entries a directory may hold.
constexpr int kMaxTableInfoElements = 4096;
constexpr qint64 kMaxDirectoryEntries = 256 * 1024;

struct CompoundFileCheck {
    // The file can be handed over; when false, reason says why not.
    bool ok = false;
    QString reason;
    bool hasTableInfo = false; // the root holds an element named "TableInfo"
    bool tableInfoIsStorage = false;
    // TableInfo's streams by name: false when the stream's sectors are damaged
    // (out of the file, a cycle, too few, or shared with another part of the
    // file); such a stream reads as missing.
    QHash<QString, bool> streamReadable;
    // Bytes to lay over the file (offset -> bytes): the rewritten links of the
    // directory entries kept in the view.
    std::map<qint64, QByteArray> overlay;
};

// The part of the file the view keeps: by default the TableInfo storage with all
// its elements; with stream set, the named storage holding that one stream alone
// (the game's storage holds thousands of elements, and a reader of one stream
// needs none of the others). hasTableInfo, tableInfoIsStorage and
// streamReadable then speak of that storage.
struct KeptPart {
    QString storage = QStringLiteral("TableInfo");
    QString stream; // empty: every element of the storage
};

CompoundFileCheck checkCompoundFile(const CompoundFileReader& read, qint64 fileSize, const KeptPart& keep = {});

// Lays the overlay over bytes read from the file at offset.
void applyOverlay(const std::map<qint64, QByteArray>& overlay, char* bytes, qint64 n, qint64 offset);

} // namespace ludora
