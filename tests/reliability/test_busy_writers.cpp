// Two writers on one catalogue: a command that finds the catalogue locked waits
// for the other writer as long as that one makes progress, says that it waits,
// and gives up only when the other holds the lock without doing anything.
// The other writer is a plain connection the test drives; the waiting command
// is the real program.

#include "reliability/reliabilitysupport.h"
#include "catalogue/cataloguesql.h"
#include "support/plainconnection.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QElapsedTimer>
#include <QProcess>

using namespace ludora;
using namespace ludora::test;

namespace {

// The line the waiting command prints.
constexpr char kWaiting[] = "waiting for it to finish (as long as it makes progress)";

} // namespace

class TestBusyWriters : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The other writer keeps the lock far past the old fixed 5 s, writing all
    // the while; the command says it waits, then does its work once the other
    // commits. Both writers' work is there.
    void waitsWhileTheOtherWriterWorks()
    {
        TestEnvironment env;
        const qint64 id = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Alpha")},
                                           {QStringLiteral("FileName"), QStringLiteral("/t/a.vpt")},
                                           {QStringLiteral("TimesPlayed"), 7}});
        env.db->close();
        // A first run brings the catalogue up to date, so the start-up upkeep
        // (which waits for a lock in its own way) has nothing to do below.
        QCOMPARE(runLudora(env.root(), {QStringLiteral("list")}).exitCode, 0);
        PlainConnection other(env.path(QStringLiteral("pinball.mdb")));
        QVERIFY(other.exec(QStringLiteral("PRAGMA cache_size=8; CREATE TABLE Scratch (b BLOB)")));
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));

        QProcess p;
        p.setProgram(QStringLiteral(LUDORA_EXECUTABLE));
        p.setArguments(
            {QStringLiteral("--data-dir"), env.root(), QStringLiteral("reset-plays"), QStringLiteral("--yes")});
        p.setStandardInputFile(QProcess::nullDevice());
        p.setReadChannel(QProcess::StandardError);
        p.start();
        QVERIFY(p.waitForStarted());

        // Write (each insert spills pages to the journal) until the command has
        // said it waits, and for 7 s after that: longer than any fixed timeout
        // of the engine's that the program used, and longer than the idle limit.
        QByteArray err;
        QElapsedTimer sinceWaiting;
        int inserts = 0;
        while (!sinceWaiting.isValid() || sinceWaiting.elapsed() < 7000) {
            QVERIFY2(other.exec(QStringLiteral("INSERT INTO Scratch VALUES (randomblob(32768))")),
                     qPrintable(other.lastError()));
            ++inserts;
            if (p.waitForReadyRead(5) || p.bytesAvailable() > 0)
                err += p.readAllStandardError();
            if (!sinceWaiting.isValid() && err.contains(kWaiting))
                sinceWaiting.start();
            QVERIFY2(p.state() == QProcess::Running, err.constData());
        }
        QVERIFY(other.exec(QStringLiteral("COMMIT")));
        QVERIFY(p.waitForFinished(60000));
        err += p.readAllStandardError();
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == 0, err.constData());
        QVERIFY2(err.contains(kWaiting), err.constData());
        other.close();
        CatalogueDatabase check;
        QVERIFY(check.open(env.path(QStringLiteral("pinball.mdb"))));
        const auto played =
            CatalogueSql::query(check, QStringLiteral("SELECT TimesPlayed FROM Tables WHERE ID = ?"), {id});
        QVERIFY(played && played->rowCount() == 1);
        QCOMPARE(played->value(0, 0).toInt(), 0);
        const auto scratch = CatalogueSql::query(check, QStringLiteral("SELECT count(*) FROM Scratch"));
        QVERIFY(scratch);
        QCOMPARE(scratch->value(0, 0).toInt(), inserts);
    }

    // A writer that holds the lock and does nothing: the command says it waits,
    // then gives up with the engine's words and changes nothing.
    void givesUpOnAnIdleHolder()
    {
        TestEnvironment env;
        const qint64 id = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Alpha")},
                                           {QStringLiteral("FileName"), QStringLiteral("/t/a.vpt")},
                                           {QStringLiteral("TimesPlayed"), 7}});
        env.db->close();
        // A first run brings the catalogue up to date, so the start-up upkeep
        // (which waits for a lock in its own way) has nothing to do below.
        QCOMPARE(runLudora(env.root(), {QStringLiteral("list")}).exitCode, 0);
        PlainConnection other(env.path(QStringLiteral("pinball.mdb")));
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE; UPDATE Tables SET TimesPlayed = TimesPlayed")));
        QProcess p;
        p.setProgram(QStringLiteral(LUDORA_EXECUTABLE));
        p.setArguments(
            {QStringLiteral("--data-dir"), env.root(), QStringLiteral("reset-plays"), QStringLiteral("--yes")});
        p.setStandardInputFile(QProcess::nullDevice());
        p.start();
        const bool finished = p.waitForFinished(30000);
        if (!finished)
            p.kill();
        p.waitForFinished();
        Run run;
        run.err = QString::fromUtf8(p.readAllStandardError());
        run.exitCode = finished ? p.exitCode() : -1;
        QVERIFY2(finished, qPrintable(run.err));
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QLatin1String(kWaiting)), qPrintable(run.err));
        QVERIFY2(run.err.contains(QLatin1String("database is locked")), qPrintable(run.err));
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        other.close();
        CatalogueDatabase check;
        QVERIFY(check.open(env.path(QStringLiteral("pinball.mdb"))));
        const auto played =
            CatalogueSql::query(check, QStringLiteral("SELECT TimesPlayed FROM Tables WHERE ID = ?"), {id});
        QVERIFY(played && played->rowCount() == 1);
        QCOMPARE(played->value(0, 0).toInt(), 7);
    }
};

LUDORA_TEST_MAIN(TestBusyWriters)
#include "test_busy_writers.moc"
