#pragma once

#include "maintenance/findtables.h"

#include <QFuture>
#include <QThreadPool>
#include <deque>

namespace ludora {

// A folder walk's listings, made ahead of the walk on other cores: listing is
// most of what a scan of known tables does, and folders are independent. The
// walk still takes them one by one in its own queue's order.
class ListingsAhead {
public:
    // threads: how many list ahead (0: each folder is listed when it is taken).
    ListingsAhead(const FolderListingRules& rules, int threads);
    // Waits for the listings under way (a few folders at most).
    ~ListingsAhead();
    ListingsAhead(const ListingsAhead&) = delete;
    ListingsAhead& operator=(const ListingsAhead&) = delete;

    // The listing of queue[index], for index 0, 1, 2, ... in turn; the folders
    // queued after it start being listed by the other threads.
    FolderListing take(const QStringList& queue, qsizetype index);

    // The threads a walk lists with on this machine.
    static int threadsForThisMachine();

private:
    const FolderListingRules& m_rules;
    QThreadPool m_pool;
    std::deque<QFuture<FolderListing>> m_pending; // queue entries from m_first on
    qsizetype m_first; // the queue index of m_pending's first; -1: nothing is listed ahead
};

} // namespace ludora
