#include "core/parallelfor.h"

#include <QThread>
#include <QThreadPool>
#include <algorithm>

namespace ludora {

void parallelFor(qsizetype count, const std::function<void(qsizetype index)>& work, const ParallelForOptions& options)
{
    if (count <= 0) {
        if (options.progress)
            options.progress(0);
        return;
    }
    const int wanted = options.threads > 0 ? options.threads : QThread::idealThreadCount();
    const int helpers =
        int(std::min<qsizetype>(std::max(0, wanted - 1), count / std::max<qsizetype>(1, options.itemsPerThread) - 1));
    std::atomic<qsizetype> next{0};
    std::atomic<qsizetype> done{0};
    const auto run = [&](bool caller) {
        for (;;) {
            if (options.cancel && options.cancel->load())
                return;
            const qsizetype i = next.fetch_add(1);
            if (i >= count)
                return;
            work(i);
            const qsizetype finished = done.fetch_add(1) + 1;
            if (caller && options.progress)
                options.progress(finished);
        }
    };
    if (helpers <= 0) {
        run(true);
        if (options.progress)
            options.progress(done.load());
        return;
    }
    {
        // A pool of its own: its threads wait on nothing outside this call,
        // whatever else the program's shared pool is busy with.
        QThreadPool pool;
        pool.setMaxThreadCount(helpers);
        for (int h = 0; h < helpers; ++h)
            pool.start([&run] { run(false); });
        run(true);
        pool.waitForDone();
    }
    if (options.progress)
        options.progress(done.load());
}

} // namespace ludora
