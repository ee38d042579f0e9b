// Two scans of the same folder at once (two windows, or a window and
// `ludora scan`), each on its own connection and thread. Both are held where
// the engine makes them wait for the write lock, which another connection of the
// test holds; the test lets them go only once both are waiting. Each file must
// then be added once.

#include "catalogue/cataloguedatabase.h"
#include "catalogue/cataloguesql.h"
#include "maintenance/tablescan.h"
#include "support/plainconnection.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QEventLoop>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sqlite3.h>

using namespace ludora;

namespace {

// Where the scans wait: the engine calls the busy handler when the write lock
// is taken; the handler counts the waiting scans and holds them until opened.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    int waiting = 0;
    bool open = false;

    static int onBusy(void* self, int attempt)
    {
        auto* gate = static_cast<Gate*>(self);
        std::unique_lock lock(gate->mutex);
        if (attempt == 0) {
            ++gate->waiting;
            gate->changed.notify_all();
        }
        gate->changed.wait(lock, [gate] { return gate->open; });
        lock.unlock();
        // Once open, the other scan may hold the lock for a moment: try again soon.
        if (attempt > 0)
            sqlite3_sleep(1);
        return 1;
    }
};

// One scan on a thread of its own, as another window or process would run it.
class ScanThread : public QThread {
public:
    ScanThread(QString catalogue, QString folder, QDate today, Gate& gate)
        : m_catalogue(std::move(catalogue)), m_folder(std::move(folder)), m_today(today), m_gate(gate)
    { }
    bool opened = false;
    TableScanner::Outcome outcome = TableScanner::Outcome::Failed;
    qint64 added = -1;

protected:
    void run() override
    {
        CatalogueDatabase db;
        if (!db.open(m_catalogue))
            return;
        db.setBusyHandler(&Gate::onBusy, &m_gate);
        opened = true;
        {
            TableScanner scan(db, m_today, {QStringLiteral(".vpt")});
            scan.setBatchLimits(1, 60000);
            QEventLoop loop;
            QObject::connect(&scan, &TableScanner::finished, &loop, [&](TableScanner::Outcome o) {
                outcome = o;
                loop.quit();
            });
            scan.start(m_folder);
            loop.exec();
            added = scan.addedCount();
        }
        db.close();
    }

private:
    QString m_catalogue;
    QString m_folder;
    QDate m_today;
    Gate& m_gate;
};

} // namespace

class TestScanConcurrency : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twoScansAddEachFileOnce()
    {
        test::TestEnvironment env;
        const QString root = env.path(QStringLiteral("lib"));
        const int files = 4;
        for (int i = 0; i < files; ++i)
            env.writeFile(QStringLiteral("lib/t%1.vpt").arg(i), QByteArray::number(i));
        // An older duplicate stays as it is.
        const QString twice = env.writeFile(QStringLiteral("old/twice.vpt"), "x");
        env.insertTable(
            {{QStringLiteral("DisplayName"), QStringLiteral("twice")}, {QStringLiteral("FileName"), twice}});
        env.insertTable(
            {{QStringLiteral("DisplayName"), QStringLiteral("twice")}, {QStringLiteral("FileName"), twice}});
        const QString catalogue = env.path(QStringLiteral("pinball.mdb"));

        // A third connection holds the write lock while both scans start.
        {
            test::PlainConnection lock(catalogue);
            QVERIFY(lock.isOpen());
            QVERIFY(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));

            Gate gate;
            ScanThread first(catalogue, root, env.clock.today(), gate);
            ScanThread second(catalogue, root, env.clock.today(), gate);
            first.start();
            second.start();
            bool bothWaiting = false;
            {
                std::unique_lock hold(gate.mutex);
                // The deadline only turns a hang into a failure.
                bothWaiting = gate.changed.wait_for(hold, std::chrono::seconds(60), [&] { return gate.waiting >= 2; });
            }
            QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
            lock.close();
            {
                std::lock_guard hold(gate.mutex);
                gate.open = true;
            }
            gate.changed.notify_all();
            QVERIFY(first.wait(60000));
            QVERIFY(second.wait(60000));
            QVERIFY(bothWaiting);
            QVERIFY(first.opened && second.opened);
            QCOMPARE(first.outcome, TableScanner::Outcome::Completed);
            QCOMPARE(second.outcome, TableScanner::Outcome::Completed);
            QCOMPARE(first.added + second.added, qint64(files));
        }

        const auto perFile = CatalogueSql::query(
            *env.db,
            QStringLiteral(
                "SELECT FileName, count(*) FROM Tables WHERE FileName LIKE ? GROUP BY FileName ORDER BY FileName"),
            {QVariant(root + QStringLiteral("/%"))});
        QCOMPARE(perFile->rowCount(), files);
        for (int r = 0; r < perFile->rowCount(); ++r)
            QVERIFY2(perFile->value(r, 1).toInt() == 1, qPrintable(perFile->value(r, 0).toString()));
        QCOMPARE(CatalogueSql::query(*env.db, QStringLiteral("SELECT count(*) FROM Tables WHERE FileName = ?"),
                                     {QVariant(twice)})
                     ->value(0, 0)
                     .toInt(),
                 2);
    }
};

LUDORA_TEST_MAIN(TestScanConcurrency)
#include "test_scanconcurrency.moc"
