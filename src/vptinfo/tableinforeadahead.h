#pragma once

#include <QHash>
#include <QString>
#include <array>

namespace ludora {

class TableInfoFile;

// The TableInfo streams the bulk update copies, in the order it reads them.
inline constexpr int kBulkUpdateStreamCount = 7;
const std::array<QString, kBulkUpdateStreamCount>& bulkUpdateStreams();

// What the bulk update takes from one table file: whether it has TableInfo and
// the text of each of those streams (as TableInfoFile::readText gives it).
struct BulkUpdateTexts {
    bool hasTableInfo = false;
    std::array<QString, kBulkUpdateStreamCount> texts;
};
BulkUpdateTexts readBulkUpdateTexts(const TableInfoFile& file);

// Texts read from new rows' files while their bytes were at hand (the folder
// scan reads every small new file whole for its checksum), so the bulk update
// that follows need not open those files again. Kept by row ID and path; held
// up to a memory budget, beyond which the update reads the files itself.
class TableInfoReadAhead {
public:
    // False when the budget is spent: nothing was kept.
    bool add(qint64 id, const QString& path, const BulkUpdateTexts& texts);
    // The texts of that row, when they were read for the same path.
    const BulkUpdateTexts* find(qint64 id, const QString& path) const;
    bool isFull() const { return m_bytes >= kBudgetBytes; }
    void clear();

private:
    static constexpr qint64 kBudgetBytes = qint64(32) << 20;
    struct Entry {
        QString path;
        BulkUpdateTexts texts;
    };
    QHash<qint64, Entry> m_entries;
    qint64 m_bytes = 0;
};

} // namespace ludora
