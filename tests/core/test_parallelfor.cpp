#include "core/parallelfor.h"
#include "support/testmain.h"

#include <QThread>
#include <QTest>
#include <vector>

using namespace ludora;

class TestParallelFor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyItemRunsOnce_data()
    {
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<int>("threads");
        QTest::newRow("none") << qsizetype(0) << 4;
        QTest::newRow("one item, many threads") << qsizetype(1) << 8;
        QTest::newRow("the caller alone") << qsizetype(500) << 1;
        QTest::newRow("many items, many threads") << qsizetype(5000) << 8;
    }
    void everyItemRunsOnce()
    {
        QFETCH(qsizetype, count);
        QFETCH(int, threads);
        std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
        QList<qsizetype> heard;
        const QThread* caller = QThread::currentThread();
        bool heardElsewhere = false;
        ParallelForOptions options;
        options.threads = threads;
        options.progress = [&](qsizetype done) {
            heardElsewhere = heardElsewhere || QThread::currentThread() != caller;
            heard.append(done);
        };
        parallelFor(
            count, [&](qsizetype i) { runs[size_t(i)].fetch_add(1); }, options);
        for (qsizetype i = 0; i < count; ++i)
            QCOMPARE(runs[size_t(i)].load(), 1);
        QVERIFY(!heardElsewhere);
        QVERIFY(std::is_sorted(heard.cbegin(), heard.cend()));
        QCOMPARE(heard.last(), count);
    }

    // After a cancel no item starts; the ones started end and are counted.
    void cancelStopsNewItems()
    {
        constexpr qsizetype count = 10000;
        std::atomic<bool> cancel{false};
        std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
        std::atomic<qsizetype> started{0};
        qsizetype lastHeard = -1;
        ParallelForOptions options;
        options.threads = 4;
        options.cancel = &cancel;
        options.progress = [&](qsizetype done) { lastHeard = done; };
        parallelFor(
            count,
            [&](qsizetype i) {
                runs[size_t(i)].fetch_add(1);
                if (started.fetch_add(1) + 1 == 100)
                    cancel.store(true);
            },
            options);
        qsizetype ran = 0;
        for (const std::atomic<int>& r : runs) {
            QVERIFY(r.load() <= 1);
            ran += r.load();
        }
        QVERIFY(ran >= 100);
        QVERIFY(ran < count);
        QCOMPARE(lastHeard, ran);
    }
};

LUDORA_TEST_MAIN(TestParallelFor)
#include "test_parallelfor.moc"
