// The program killed (SIGKILL) in the middle of its long writes: a folder scan,
// the bulk update from table files, a vpLauncher.dat import and a backup. The
// real executable runs on large generated inputs and is killed at a point it
// reports: a line it prints to standard error, or the backup's temporary file
// appearing. Standard error is a pipe of one page, so a command that prints a
// line per row (scan, import) cannot get more than a page past the point the
// test saw; the others are killed at their first report, with most of their
// work still ahead. Then the catalogue passes the engine's integrity check,
// every row is wholly old or wholly new, the last backup is still a catalogue,
// and running the command again finishes the work.

#include "catalogue/cataloguedatabase.h"
#include "catalogue/cataloguesql.h"
#include "reliability/reliabilitysupport.h"
#include "support/cataloguegenerator.h"
#include "support/tablefilewriter.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace ludora;
using namespace ludora::test;

namespace {

// A connection of its own, opened after the kill, as the next run would open it.
struct Reopened {
    explicit Reopened(const QString& path)
    {
        DbError error;
        ok = db.open(path, &error);
        message = error.description;
    }
    CatalogueDatabase db;
    bool ok = false;
    QString message;
};

qint64 count(CatalogueDatabase& db, const QString& where = {})
{
    const auto rows = CatalogueSql::query(db, QStringLiteral("SELECT count(*) FROM Tables ") + where);
    return rows ? rows->value(0, 0).toLongLong() : -1;
}

// Author, version, year, company and the VPinMAME flag of every row, by ID.
QHash<qint64, QString> mergedColumns(CatalogueDatabase& db)
{
    QHash<qint64, QString> out;
    CatalogueSql::forEachRow(db, QStringLiteral("SELECT ID, Author, Version, Year, Company, PinMame FROM Tables"), {},
                             [&](const CatalogueRow& q) {
                                 out.insert(q.value(0).toLongLong(),
                                            QStringList{q.value(1).toString(), q.value(2).toString(),
                                                        q.value(3).toString(), q.value(4).toString(),
                                                        q.value(5).toString()}
                                                .join(QLatin1Char('|')));
                                 return true;
                             });
    return out;
}

// Runs the real program and kills it (SIGKILL) as soon as killWhen holds for
// what it has written to standard error so far. Standard error is a pipe of one
// page: the program cannot write more than a page past what this test has read,
// so a command that prints a line per row is held within a few dozen rows of
// the point killWhen names, however slowly this test gets to run. True when the
// program was killed while it was still running.
template <typename Predicate> bool killAt(const QString& dataDir, const QStringList& args, Predicate killWhen)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    ::fcntl(fds[1], F_SETPIPE_SZ, 4096);
    QList<QByteArray> words{QByteArray(LUDORA_EXECUTABLE), "--data-dir", QFile::encodeName(dataDir)};
    for (const QString& a : args)
        words << a.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return false;
    }

    QByteArray err;
    bool killed = false;
    QElapsedTimer deadline; // only turns a hang into a failure
    deadline.start();
    while (deadline.elapsed() < 120000) {
        if (killWhen(err)) {
            ::kill(pid, SIGKILL);
            killed = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 2) > 0) {
            char chunk[4096];
            const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
            if (n == 0)
                break; // the program ended
            if (n > 0)
                err.append(chunk, n);
        }
    }
    if (!killed)
        ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(fds[0]);
    return killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

QStringList strays(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.tmp"), QStringLiteral("*.tmp-journal")}, QDir::Files);
}

} // namespace

class TestFaultsKill : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedScan();
    void killedBulkUpdate();
    void killedImport();
    void killedBackup();
};

void TestFaultsKill::killedScan()
{
    TestEnvironment env;
    const QString tables = env.path(QStringLiteral("tables"));
    const int files = 3000;
    for (int i = 0; i < files; ++i) {
        const QString folder = tables + QStringLiteral("/f%1").arg(i / 300);
        QDir().mkpath(folder);
        QFile f(folder + QStringLiteral("/Table %1.vpt").arg(i, 4, 10, QLatin1Char('0')));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2048, char('a' + i % 26)) + QByteArray::number(i));
    }
    env.db->close();

    // Killed after several hundred files: some batches committed, one open.
    const bool killed = killAt(env.root(), {QStringLiteral("scan"), tables},
                               [](const QByteArray& err) { return err.count("Adding: ") >= 700; });
    QVERIFY2(killed, "the scan was still running when killed");

    {
        Reopened r(env.path(QStringLiteral("pinball.mdb")));
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(integrityCheck(r.db), QStringLiteral("ok"));
        const qint64 added = count(r.db);
        QVERIFY(added > 0 && added < files);
        // Every row there is whole: its name, file, CRC and date added, once.
        QCOMPARE(count(r.db,
                       QStringLiteral("WHERE DisplayName LIKE 'Table %' AND FileName LIKE '%.vpt' "
                                      "AND length(CRC) > 0 AND DateAdded IS NOT NULL")),
                 added);
        const auto distinct = CatalogueSql::query(r.db, QStringLiteral("SELECT count(DISTINCT FileName) FROM Tables"));
        QCOMPARE(distinct->value(0, 0).toLongLong(), added);
    }

    // The next scan adds the rest and nothing twice.
    const Run again = runLudora(env.root(), {QStringLiteral("scan"), tables});
    QCOMPARE(again.exitCode, 0);
    Reopened r(env.path(QStringLiteral("pinball.mdb")));
    QCOMPARE(count(r.db), qint64(files));
    QCOMPARE(CatalogueSql::query(r.db, QStringLiteral("SELECT count(DISTINCT FileName) FROM Tables"))
                 ->value(0, 0)
                 .toLongLong(),
             qint64(files));
}

void TestFaultsKill::killedBulkUpdate()
{
    TestEnvironment env;
    // Many rows, so that most of the pass is still to come at its first report;
    // twenty rows share each table file.
    const int tableFiles = 1000;
    const int files = 20 * tableFiles; // rows
    const QByteArray shot = pictureFile("PNG", QSize(16, 12), Qt::darkBlue);
    for (int i = 0; i < tableFiles; ++i)
        QVERIFY(TableFileWriter()
                    .info(QStringLiteral("TableName"), QStringLiteral("New %1").arg(i))
                    .info(QStringLiteral("AuthorName"), QStringLiteral("New author %1").arg(i))
                    .screenshot(shot)
                    .write(env.path(QStringLiteral("tables/T%1.vpt").arg(i))));
    QVERIFY(env.db->beginTransaction());
    for (int r = 0; r < files; ++r) {
        const int i = r % tableFiles;
        QVERIFY(env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Old %1").arg(i)},
                                 {QStringLiteral("Author"), QStringLiteral("Old author %1").arg(i)},
                                 {QStringLiteral("FileName"), env.path(QStringLiteral("tables/T%1.vpt").arg(i))},
                                 {QStringLiteral("DateAdded"), QStringLiteral("2024-01-01 00:00:00")}})
                > 0);
    }
    QVERIFY(env.db->commit());
    env.db->close();

    // The pass reports every 250 rows and commits at the end: killed at its
    // first report, with most of the rows still to read.
    const bool killed = killAt(env.root(), {QStringLiteral("update-from-vpt")}, [&](const QByteArray& err) {
        return err.contains(QByteArray("Updating from VPTs... 250 of"));
    });
    QVERIFY2(killed, "the bulk update was still running when killed");

    auto check = [&](bool allNew) {
        Reopened r(env.path(QStringLiteral("pinball.mdb")));
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(integrityCheck(r.db), QStringLiteral("ok"));
        QCOMPARE(count(r.db), qint64(files));
        qint64 fresh = 0;
        CatalogueSql::forEachRow(r.db, QStringLiteral("SELECT FileName, DisplayName, Author FROM Tables"), {},
                                 [&](const CatalogueRow& q) {
                                     const QString n = q.value(0).toString().section(QLatin1Char('T'), -1).chopped(4);
                                     const bool isOld = q.value(1).toString() == QLatin1String("Old ") + n
                                         && q.value(2).toString() == QLatin1String("Old author ") + n;
                                     const bool isNew = q.value(1).toString() == QLatin1String("New ") + n
                                         && q.value(2).toString() == QLatin1String("New author ") + n;
                                     if (!isOld && !isNew)
                                         qWarning() << "half-written row" << q.value(0) << q.value(1) << q.value(2);
                                     fresh += isNew ? 1 : 0;
                                     return isOld || isNew;
                                 });
        QCOMPARE(count(r.db, QStringLiteral("WHERE DisplayName LIKE 'Old %' OR DisplayName LIKE 'New %'")),
                 qint64(files));
        if (allNew)
            QCOMPARE(fresh, qint64(files));
    };
    check(false);
    if (QTest::currentTestFailed())
        return;
    const Run again = runLudora(env.root(), {QStringLiteral("update-from-vpt")});
    QCOMPARE(again.exitCode, 0);
    check(true);
}

void TestFaultsKill::killedImport()
{
    TestEnvironment env;
    bench::GeneratorOptions options;
    options.rows = 20000;
    QVERIFY(bench::generateCatalogue(*env.db, options));
    const QHash<qint64, QString> before = mergedColumns(*env.db);

    // One record per table, found by CRC where it has one and by name otherwise.
    QByteArray dat;
    CatalogueSql::forEachRow(*env.db, QStringLiteral("SELECT DisplayName, CRC FROM Tables"), {},
                             [&](const CatalogueRow& q) {
                                 dat += q.value(0).toString().toUtf8() + "\\9.9.9\\" + q.value(1).toString().toUtf8()
                                     + "\\Importer\\2001\\NewCo\\VPinMame\r\n";
                                 return true;
                             });
    const QString datFile = env.writeFile(QStringLiteral("vpLauncher.dat"), dat);
    const QString fresh = QStringLiteral("Importer|9.9.9|2001|NewCo|1");
    env.db->close();

    // The import prints a line per record and commits at the end: killed a tenth
    // of the way through, where the held standard error keeps it.
    const bool killed = killAt(env.root(), {QStringLiteral("import-dat"), datFile},
                               [&](const QByteArray& err) { return err.count("Reading: ") >= 2000; });
    QVERIFY2(killed, "the import was still running when killed");

    {
        Reopened r(env.path(QStringLiteral("pinball.mdb")));
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(integrityCheck(r.db), QStringLiteral("ok"));
        const QHash<qint64, QString> after = mergedColumns(r.db);
        QCOMPARE(after.size(), before.size());
        for (auto it = after.begin(); it != after.end(); ++it)
            QVERIFY2(it.value() == before.value(it.key()) || it.value() == fresh, qPrintable(it.value()));
    }
    const Run again = runLudora(env.root(), {QStringLiteral("import-dat"), datFile});
    QCOMPARE(again.exitCode, 0);
    Reopened r(env.path(QStringLiteral("pinball.mdb")));
    const QHash<qint64, QString> done = mergedColumns(r.db);
    QCOMPARE(done.size(), before.size());
    for (const QString& v : done)
        QCOMPARE(v, fresh);
}

void TestFaultsKill::killedBackup()
{
    TestEnvironment env;
    bench::GeneratorOptions options;
    options.rows = 20000;
    QVERIFY(bench::generateCatalogue(*env.db, options));
    // Long notes, so the copy takes long enough to be caught in the middle
    // once its file has appeared.
    QVERIFY(CatalogueSql::execute(*env.db, QStringLiteral("UPDATE Tables SET Notes = hex(randomblob(1500))")));
    env.db->close();
    const Run first = runLudora(env.root(), {QStringLiteral("backup")});
    QCOMPARE(first.exitCode, 0);
    const QString backup = env.path(QStringLiteral("pinball.BU"));
    {
        Reopened r(env.path(QStringLiteral("pinball.mdb")));
        QVERIFY(CatalogueSql::execute(r.db, QStringLiteral("DELETE FROM Tables WHERE ID % 10 = 0")));
    }

    // Killed while the new copy is being written beside the old one.
    const QDir folder(env.root());
    const bool killed = killAt(env.root(), {QStringLiteral("backup")}, [&](const QByteArray&) {
        return !folder.entryList({QStringLiteral("pinball.BU.*")}, QDir::Files).isEmpty();
    });
    QVERIFY2(killed, "the backup was still running when killed");

    Reopened b(backup);
    QVERIFY2(b.ok, qPrintable(b.message));
    QCOMPARE(integrityCheck(b.db), QStringLiteral("ok"));
    const qint64 rows = count(b.db);
    QVERIFY2(rows == 20000 || rows == 18000, qPrintable(QString::number(rows)));
    b.db.close();
    Reopened c(env.path(QStringLiteral("pinball.mdb")));
    QCOMPARE(integrityCheck(c.db), QStringLiteral("ok"));
    QCOMPARE(count(c.db), qint64(18000));
    c.db.close();

    // The next backup replaces it with the current catalogue and sweeps away
    // what the killed one left.
    qInfo() << "left by the killed backup:" << strays(env.root());
    QCOMPARE(runLudora(env.root(), {QStringLiteral("backup")}).exitCode, 0);
    Reopened again(backup);
    QCOMPARE(count(again.db), qint64(18000));
    QCOMPARE(strays(env.root()), QStringList());
}

LUDORA_TEST_MAIN(TestFaultsKill)
#include "test_faults_kill.moc"
