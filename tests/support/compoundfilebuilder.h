#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace ludora::test {

// Writes compound files byte by byte, to make the malformed ones no library
// writer would: directories tens of thousands of entries deep or wide, streams
// that share one chain of sectors, links anywhere. 512-byte sectors; streams
// under 4096 bytes go to the mini stream, as in any compound file.
//
//   CompoundFileBuilder b;
//   const int info = b.addStorage(0, "TableInfo");
//   b.addStream(info, "TableName", utf16le("Firepower"));
//   QByteArray file = b.bytes();
class CompoundFileBuilder {
public:
    CompoundFileBuilder(); // entry 0 is the root

    int addStorage(int parent, const QString& name);
    int addStream(int parent, const QString& name, const QByteArray& bytes);
    // A stream entry whose sectors are those of stream other (a shared chain).
    int addStreamSharing(int parent, const QString& name, int other);

    // How a storage's children are linked: a balanced tree (what a real file
    // has), or a chain of right siblings (what libgsf writes; as deep as wide).
    void setChained(int storage, bool chained);
    // Overrides an entry's links after the trees are made (-1 = no entry).
    void setLinks(int id, int left, int right, int child);

    QByteArray bytes() const;
    bool write(const QString& path) const;

private:
    struct Entry {
        QString name;
        int type = 2; // 1 storage, 2 stream, 5 root
        int parent = -1;
        QByteArray bytes;
        int sharing = -1;
        bool chained = false;
        bool overridden = false;
        quint32 left = 0xFFFFFFFF, right = 0xFFFFFFFF, child = 0xFFFFFFFF;
    };
    int add(Entry e);
    QList<Entry> m_entries;
};

} // namespace ludora::test
