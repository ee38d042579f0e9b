#include "maintenance/listingsahead.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace ludora {

namespace {

// Folders listed ahead of the one taken: enough to keep the threads busy, few
// enough that the listings held stay small and a cancel waits for little.
constexpr qsizetype kFoldersAhead = 64;

} // namespace

ListingsAhead::ListingsAhead(const FolderListingRules& rules, int threads)
    : m_rules(rules), m_first(threads > 0 ? 0 : -1)
{
    m_pool.setMaxThreadCount(std::max(1, threads));
}

ListingsAhead::~ListingsAhead()
{
    m_pool.waitForDone();
}

int ListingsAhead::threadsForThisMachine()
{
    // Measured on 200,000 files in 20,000 folders: a rescan is fastest with
    // four (0.12 s; 0.30 s with none, 0.16 s with eight), and a scan of new
    // tables takes about as long with four as with none.
    return std::clamp(QThread::idealThreadCount() - 1, 0, 4);
}

FolderListing ListingsAhead::take(const QStringList& queue, qsizetype index)
{
    if (m_first < 0)
        return listFolder(queue.at(index), m_rules);
    Q_ASSERT(index == m_first);
    const qsizetype end = std::min(queue.size(), index + 1 + kFoldersAhead);
    for (qsizetype next = m_first + qsizetype(m_pending.size()); next < end; ++next)
        m_pending.push_back(
            QtConcurrent::run(&m_pool, [this, dir = queue.at(next)] { return listFolder(dir, m_rules); }));
    // A listing no thread has started yet is made here (QFuture runs it in this thread).
    QFuture<FolderListing> first = std::move(m_pending.front());
    m_pending.pop_front();
    ++m_first;
    return first.takeResult();
}

} // namespace ludora
