/*
 * Reads the seven bulk-update streams of an open table file into one struct and keeps such structs
 * in memory, keyed by row ID, until clear() drops them. A lookup answers only when the stored path
 * equals the one asked for, so a row that now names another file gets nothing. addApplied() stores
 * through add() and then sets the flags that wasApplied() reports.
 */
#include "vptinfo/tableinforeadahead.h"

#include "vptinfo/storagetools.h"

namespace ludora {

const std::array<QString, kBulkUpdateStreamCount>& bulkUpdateStreams()
{
    static const std::array<QString, kBulkUpdateStreamCount> names = {
        QStringLiteral("TableName"),    QStringLiteral("AuthorName"), QStringLiteral("TableRules"),
        QStringLiteral("TableVersion"), QStringLiteral("TableBlurb"), QStringLiteral("CompanyName"),
        QStringLiteral("CompanyYear"),
    };
    return names;
}

BulkUpdateTexts readBulkUpdateTexts(const TableInfoFile& file)
{
    BulkUpdateTexts out;
    out.hasTableInfo = file.hasTableInfo();
    if (out.hasTableInfo) {
        const auto& names = bulkUpdateStreams();
        for (int m = 0; m < kBulkUpdateStreamCount; ++m)
            out.texts[size_t(m)] = file.readText(names[size_t(m)]);
    }
    return out;
}

QString bulkUpdateText(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    // Two blanks, "a b" and one blank give begin 2 and end 5, so mid(2, 3) returns "a b"; a text
    // of blanks alone comes out empty.
    return begin == 0 && end == text.size() ? text : text.mid(begin, end - begin);
}

bool TableInfoReadAhead::add(qint64 id, const QString& path, const BulkUpdateTexts& texts)
{
    // Tested before the new entry is counted, so the entry that crosses the budget is still kept.
    if (isFull())
        return false;
    // The texts, the path and the entry's own keep.
    qint64 bytes = 2 * path.size() + 128;
    // An estimate: a path of 50 characters with seven empty texts counts 228 + 7 * 32 = 452 bytes.
    for (const QString& t : texts.texts)
        bytes += 2 * t.size() + 32;
    m_bytes += bytes;
    m_entries.insert(id, {path, texts, false, false});
    return true;
}

const BulkUpdateTexts* TableInfoReadAhead::find(qint64 id, const QString& path) const
{
    const auto it = m_entries.constFind(id);
    // The pointer leads into the hash, so it must not be kept across a later add() or clear().
    return it != m_entries.cend() && it->path == path ? &it->texts : nullptr;
}

bool TableInfoReadAhead::addApplied(qint64 id, const QString& path, const BulkUpdateTexts& texts, bool changedRow)
{
    if (!add(id, path, texts))
        return false;
    Entry& entry = m_entries[id];
    entry.applied = true;
    entry.changedRow = changedRow;
    ++m_applied;
    return true;
}

bool TableInfoReadAhead::wasApplied(qint64 id, const QString& path, bool* changedRow) const
{
    const auto it = m_entries.constFind(id);
    if (it == m_entries.cend() || !it->applied || it->path != path)
        return false;
    if (changedRow)
        *changedRow = it->changedRow;
    return true;
}

void TableInfoReadAhead::clear()
{
    m_entries.clear();
    m_bytes = 0;
    m_applied = 0;
}

} // namespace ludora
