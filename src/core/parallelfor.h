#pragma once

#include <QtGlobal>
#include <atomic>
#include <functional>

namespace ludora {

struct ParallelForOptions {
    int threads = 0; // at most this many at once, the caller's among them; 0: one per core
    qsizetype itemsPerThread = 1; // no thread is started for fewer items than this (small runs stay on the caller)
    const std::atomic<bool>* cancel = nullptr; // set: no item starts after it
    // Heard on the calling thread with the number of items done, now and then
    // while they run and once at the end.
    std::function<void(qsizetype done)> progress;
};

// Runs work(i) for every i in [0, count) on the calling thread and on threads
// of its own, for items that do not depend on each other: work must touch only
// what belongs to item i. Returns when every item started has ended; the items
// not started because of a cancel are left out.
void parallelFor(qsizetype count, const std::function<void(qsizetype index)>& work,
                 const ParallelForOptions& options = {});

} // namespace ludora
