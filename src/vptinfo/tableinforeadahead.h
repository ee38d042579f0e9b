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

// A stream's text as the bulk update copies it: blanks trimmed at both ends
// (line breaks and tabs stay). An empty result leaves the column as it is.
QString bulkUpdateText(const QString& text);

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
    // The row was inserted with these texts already in place (the scan read
    // them before the insert): the update has nothing to copy into it while it
    // still names that path. changedRow: the texts made it differ from a row
    // without them (the update counts it as changed). False when the budget is spent.
    bool addApplied(qint64 id, const QString& path, const BulkUpdateTexts& texts, bool changedRow);
    // Whether that row was inserted with its texts, and whether they changed it.
    bool wasApplied(qint64 id, const QString& path, bool* changedRow = nullptr) const;
    bool hasApplied() const { return m_applied > 0; }
    bool isFull() const { return m_bytes >= kBudgetBytes; }
    void clear();

private:
    static constexpr qint64 kBudgetBytes = qint64(32) << 20;
    struct Entry {
        QString path;
        BulkUpdateTexts texts;
        bool applied = false;
        bool changedRow = false;
    };
    QHash<qint64, Entry> m_entries;
    qint64 m_bytes = 0;
    qint64 m_applied = 0;
};

} // namespace ludora
