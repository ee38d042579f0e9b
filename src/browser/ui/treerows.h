#pragma once

#include "catalogue/tablerecord.h"
#include "catalogue/yesno.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace ludora {

// The tables of one tree build, held as compactly as the tree can use them (a
// library of 100,000 tables takes about 30 MB): only the columns the tree
// shows and each table's icon, the texts as slices of one buffer, and the
// values many tables share (folders, authors, companies, years) stored once.
// Dates stay as stored and are put into the locale's words when a line is drawn.
class TreeRows {
public:
    // The eleven columns the tree reads; notes and rules texts can be long and
    // stay on disk.
    static const QList<TableColumn>& columns();

    // One row read with columns().
    void append(const TableRecord& row);
    // Gives the buffers back what they reserved beyond the last row.
    void squeeze();
    void clear();

    int size() const { return int(m_tables.size()); }
    bool isEmpty() const { return m_tables.empty(); }

    qint64 id(int row) const { return m_tables[size_t(row)].id; }
    QString displayName(int row) const { return text(row, NameText).toString(); }
    QString fileName(int row) const;
    bool favorite(int row) const { return m_tables[size_t(row)].favorite; }
    bool pinMame(int row) const { return m_tables[size_t(row)].pinMame; }
    // The table's small icon: an index into SmallIcons::keys(), -1 for none.
    qint8 image(int row) const { return m_tables[size_t(row)].image; }
    void setImage(int row, qint8 image) { m_tables[size_t(row)].image = image; }
    // The six detail lines: "File Date: ...", "Author: ...", ..., "Date Added: ...".
    static constexpr int kDetailLines = 6;
    QString detailLine(int row, int line) const;

    // A saved record whose file moved: the table names the new file.
    void setFileName(int row, const QString& fileName);

private:
    enum Text { NameText, BaseNameText, FileDateText, LastPlayedText, DateAddedText, TextsPerRow };
    struct Table {
        qint64 id = 0;
        quint32 folder = 0, author = 0, company = 0, year = 0; // into m_shared
        bool favorite = false, pinMame = false;
        qint8 image = -1;
    };

    quint32 shared(QStringView value);
    void addText(QStringView text);
    QStringView text(int row, Text which) const;

    std::vector<Table> m_tables;
    QString m_texts; // every row's texts, one after the other
    std::vector<quint32> m_ends; // where each text ends in m_texts, TextsPerRow per row
    QStringList m_shared{QString()}; // the values stored once, "" first
    QMultiHash<size_t, quint32> m_sharedIndex; // a value's hash -> where it is in m_shared
    QHash<int, QString> m_movedFiles; // rows whose file name changed after the build
};

} // namespace ludora
