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

bool TableInfoReadAhead::add(qint64 id, const QString& path, const BulkUpdateTexts& texts)
{
    if (isFull())
        return false;
    // The texts, the path and the entry's own keep.
    qint64 bytes = 2 * path.size() + 128;
    for (const QString& t : texts.texts)
        bytes += 2 * t.size() + 32;
    m_bytes += bytes;
    m_entries.insert(id, {path, texts});
    return true;
}

const BulkUpdateTexts* TableInfoReadAhead::find(qint64 id, const QString& path) const
{
    const auto it = m_entries.constFind(id);
    return it != m_entries.cend() && it->path == path ? &it->texts : nullptr;
}

void TableInfoReadAhead::clear()
{
    m_entries.clear();
    m_bytes = 0;
}

} // namespace ludora
