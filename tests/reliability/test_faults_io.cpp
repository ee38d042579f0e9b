// Faults from outside: another copy of the program holding the catalogue's
// write lock, table files vanishing or turning into folders while a scan or
// the CRC update runs, and a full disk while the backup or a JPEG picture is
// written. The program waits or reports, and nothing is half written.

#include "catalogue/cataloguedatabase.h"
#include "catalogue/cataloguesql.h"
#include "catalogue/dberror.h"
#include "browser/ui/detailshost.h"
#include "browser/ui/detailspanel.h"
#include "maintenance/tablescan.h"
#include "maintenance/ui/maintenancemenu.h"
#include "maintenance/updatecrcs.h"
#include "pictures/cdibsection.h"
#include "pictures/ijl.h"
#include "reliability/reliabilitysupport.h"
#include "support/filesizelimit.h"
#include "support/plainconnection.h"
#include "support/cataloguegenerator.h"
#include "support/fakemainwindow.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTimer>
#include <csignal>
#include <sys/resource.h>

using namespace ludora;
using namespace ludora::test;

namespace {

// Another copy of the program in the middle of a write: a connection of its
// own with a write transaction open.
class WriteLock {
public:
    explicit WriteLock(const QString& path) : m_connection(path)
    {
        m_ok = m_connection.exec(QStringLiteral("BEGIN IMMEDIATE"))
            && m_connection.exec(QStringLiteral("UPDATE Tables SET TimesPlayed = TimesPlayed"));
    }
    ~WriteLock() { release(); }
    bool ok() const { return m_ok; }
    void release()
    {
        if (m_connection.isOpen()) {
            m_connection.exec(QStringLiteral("ROLLBACK"));
            m_connection.close();
        }
    }

private:
    PlainConnection m_connection;
    bool m_ok = false;
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the real program unable to write past `bytes` in any file, as on a full
// disk (no limit when bytes is 0).
Run runWithRoom(const QString& dataDir, const QStringList& args, rlim_t bytes)
{
    QProcess p;
    p.setProgram(QStringLiteral(LUDORA_EXECUTABLE));
    p.setArguments(QStringList{QStringLiteral("--data-dir"), dataDir} + args);
    p.setStandardInputFile(QProcess::nullDevice());
    if (bytes > 0) {
        p.setChildProcessModifier([bytes] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{bytes, bytes};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
    p.start();
    Run r;
    r.finished = p.waitForFinished(120000);
    r.exitCode = r.finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

qint64 fileSize(const QString& path)
{
    return QFileInfo(path).size();
}

QStringList strays(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.tmp"), QStringLiteral("*.BU.*")}, QDir::Files);
}

const QByteArray kDat = "Alpha\\9.9\\\\New author\\2001\\NewCo\\VPinMame\r\n";

} // namespace

class TestFaultsIo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lockedCatalogueRefusesTheImportWhole();
    void lockReleasedWhileWaiting();
    void lockedCatalogueRefusesTheRecordSave();
    void tablesTurnIntoFoldersMidScan();
    void filesVanishMidCrcUpdate();
    void fullDiskDuringBackup_data();
    void fullDiskDuringBackup();
    void fullDiskDuringWindowBackup();
    void fullDiskDuringJpegSave();
    void fullDiskCountsOnlyCommittedRows_data();
    void fullDiskCountsOnlyCommittedRows();
};

void TestFaultsIo::lockedCatalogueRefusesTheImportWhole()
{
    TestEnvironment env;
    env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Alpha")},
                     {QStringLiteral("Author"), QStringLiteral("Old")},
                     {QStringLiteral("FileName"), QStringLiteral("/t/a.vpt")},
                     {QStringLiteral("DateAdded"), QStringLiteral("2024-01-01 00:00:00")}});
    env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Beta")},
                     {QStringLiteral("Author"), QStringLiteral("Old")},
                     {QStringLiteral("FileName"), QStringLiteral("/t/b.vpt")},
                     {QStringLiteral("DateAdded"), QStringLiteral("2024-01-01 00:00:00")}});
    const QStringList before = dumpRows(*env.db);
    const QString dat = env.writeFile(QStringLiteral("vpLauncher.dat"), kDat + "Beta\\1\\\\B\\1\\C\\EM\r\n");

    WriteLock lock(env.path(QStringLiteral("pinball.mdb")));
    QVERIFY(lock.ok());
    // The program waits for its busy timeout, then says what the engine said.
    const Run r = runLudora(env.root(), {QStringLiteral("import-dat"), dat});
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QLatin1String("database is locked")), qPrintable(r.err));
    qInfo() << "locked import:" << r.err.trimmed();
    lock.release();
    QCOMPARE(dumpRows(*env.db), before);
    QCOMPARE(integrityCheck(*env.db), QStringLiteral("ok"));
}

void TestFaultsIo::lockReleasedWhileWaiting()
{
    TestEnvironment env;
    const qint64 id = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Alpha")},
                                       {QStringLiteral("Author"), QStringLiteral("Old")},
                                       {QStringLiteral("FileName"), QStringLiteral("/t/a.vpt")},
                                       {QStringLiteral("DateAdded"), QStringLiteral("2024-01-01 00:00:00")}});
    const QString dat = env.writeFile(QStringLiteral("vpLauncher.dat"), kDat);
    WriteLock lock(env.path(QStringLiteral("pinball.mdb")));
    QVERIFY(lock.ok());

    // The other copy finishes its write once the import has said it started:
    // from then on the import cannot write before the lock is released, so it
    // either waits for it or has not yet asked.
    QProcess p;
    p.setProgram(QStringLiteral(LUDORA_EXECUTABLE));
    p.setArguments({QStringLiteral("--data-dir"), env.root(), QStringLiteral("import-dat"), dat});
    p.setStandardInputFile(QProcess::nullDevice());
    p.setReadChannel(QProcess::StandardError);
    p.start();
    QVERIFY(p.waitForStarted());
    QByteArray err;
    while (!err.contains("Importing ") && p.waitForReadyRead(60000))
        err += p.readAllStandardError();
    QVERIFY2(err.contains("Importing "), err.constData());
    QCOMPARE(env.column(id, QStringLiteral("Author")).toString(), QStringLiteral("Old"));
    lock.release();
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(env.column(id, QStringLiteral("Author")).toString(), QStringLiteral("New author"));
}

void TestFaultsIo::lockedCatalogueRefusesTheRecordSave()
{
    TestEnvironment env;
    const qint64 id = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Alpha")},
                                       {QStringLiteral("Author"), QStringLiteral("Old")},
                                       {QStringLiteral("FileName"), QStringLiteral("/t/a.vpt")}});
    env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Beta")},
                     {QStringLiteral("FileName"), QStringLiteral("/t/b.vpt")}});
    const QStringList before = dumpRows(*env.db);
    env.db->setBusyTimeout(300);
    FakeHost host;
    host.tag = QStringLiteral("/t/a.vpt");
    DetailsPanel panel(env.ctx, host);
    panel.ShowDetails(host.tag);
    panel.setDetailText(4, QStringLiteral("New author"));
    panel.setDetailText(2, QStringLiteral("New name"));

    {
        WriteLock lock(env.path(QStringLiteral("pinball.mdb")));
        QVERIFY(lock.ok());
        env.prompts.answerMessage(PromptAnswer::Ok);
        panel.cmdChange_Click();
        LUDORA_VERIFY_PROMPTS(env.prompts);
        QCOMPARE(env.prompts.calls().size(), 1);
        QVERIFY2(env.prompts.calls().first().text.contains(QLatin1String("database is locked")),
                 qPrintable(env.prompts.calls().first().text));
        QCOMPARE(env.prompts.calls().first().icon, PromptIcon::Critical);
        QVERIFY(panel.isDirty()); // what was typed is still there to save again
        QCOMPARE(panel.detailText(4), QStringLiteral("New author"));
    }
    QCOMPARE(dumpRows(*env.db), before);
    panel.cmdChange_Click();
    QVERIFY(!panel.isDirty());
    QCOMPARE(env.column(id, QStringLiteral("Author")).toString(), QStringLiteral("New author"));
    QCOMPARE(env.column(id, QStringLiteral("DisplayName")).toString(), QStringLiteral("New name"));
}

void TestFaultsIo::tablesTurnIntoFoldersMidScan()
{
    TestEnvironment env;
    const QString root = env.path(QStringLiteral("tables"));
    QStringList files;
    for (int i = 0; i < 60; ++i)
        files << env.writeFile(QStringLiteral("tables/t%1.vpt").arg(i, 2, 10, QLatin1Char('0')),
                               QByteArray(4096, char(i)));
    // At the first file the scan reads, two files it has not reached yet go:
    // one is deleted, one becomes a folder.
    QString doomed, folder;
    TableScanner scan(*env.db, env.clock.today(), {QStringLiteral(".vpt")});
    scan.setBatchLimits(10, 1000);
    scan.setFileHook([&](const QString& path) {
        if (!doomed.isEmpty())
            return;
        QStringList others = files;
        others.removeAll(path);
        doomed = others[30];
        folder = others[40];
        QFile::remove(doomed);
        QFile::remove(folder);
        QDir().mkpath(folder);
    });
    QSignalSpy finished(&scan, &TableScanner::finished);
    scan.start(root);
    QVERIFY(finished.wait(30000));
    const auto outcome = finished.first().first().value<TableScanner::Outcome>();
    qInfo() << "scan:" << outcome << scan.failure();
    // Both are passed over and the scan goes on to the end.
    QCOMPARE(outcome, TableScanner::Outcome::Completed);
    QCOMPARE(env.rowCount(), int(files.size()) - 2);
    QCOMPARE(scan.addedCount(), qint64(files.size()) - 2);
    QCOMPARE(CatalogueSql::query(*env.db,
                                 QStringLiteral("SELECT count(*) FROM Tables WHERE CRC IS NULL OR DisplayName IS NULL "
                                                "OR DateAdded IS NULL"))
                 ->value(0, 0)
                 .toInt(),
             0);
    QCOMPARE(CatalogueSql::query(*env.db, QStringLiteral("SELECT count(*) FROM Tables WHERE FileName = ?"), {doomed})
                 ->value(0, 0)
                 .toInt(),
             0);
    QCOMPARE(integrityCheck(*env.db), QStringLiteral("ok"));

    // The next scan picks up the rest; nothing is added twice.
    TableScanner again(*env.db, env.clock.today(), {QStringLiteral(".vpt")});
    QSignalSpy done(&again, &TableScanner::finished);
    again.start(root);
    QVERIFY(done.wait(30000));
    QCOMPARE(env.rowCount(), int(files.size()) - 2);
    QCOMPARE(CatalogueSql::query(*env.db, QStringLiteral("SELECT count(DISTINCT FileName) FROM Tables"))
                 ->value(0, 0)
                 .toInt(),
             env.rowCount());
}

void TestFaultsIo::filesVanishMidCrcUpdate()
{
    TestEnvironment env;
    QStringList files;
    for (int i = 0; i < 120; ++i) {
        files << env.writeFile(QStringLiteral("tables/t%1.vpt").arg(i, 3, 10, QLatin1Char('0')),
                               QByteArray(64 * 1024, char(i)) + QByteArray::number(i));
        QVERIFY(env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("T%1").arg(i, 3, 10, QLatin1Char('0'))},
                                 {QStringLiteral("FileName"), files.last()},
                                 {QStringLiteral("CRC"), QStringLiteral("OLD")}})
                > 0);
    }
    const QString doomed = files[110];
    const QString folder = files[100];
    CrcUpdater updater(*env.db);
    updater.setBatchLimits(10, 1000);
    // At the first file the update reads, two files it has not reached go: one
    // is deleted, one becomes a folder (the rows are walked in name order).
    bool struck = false;
    updater.setFileHook([&](const QString&) {
        if (struck)
            return;
        struck = true;
        QFile::remove(doomed);
        QFile::remove(folder);
        QDir().mkpath(folder);
    });
    QSignalSpy finished(&updater, &CrcUpdater::finished);
    updater.start();
    QVERIFY(finished.wait(60000));
    const auto outcome = finished.first().first().value<CrcUpdater::Outcome>();
    // Passed over like missing files; every other row gets its new CRC.
    QCOMPARE(outcome, CrcUpdater::Outcome::Completed);
    QCOMPARE(updater.updatedCount(), qint64(files.size()) - 2);
    const auto rows =
        CatalogueSql::query(*env.db, QStringLiteral("SELECT FileName, CRC FROM Tables ORDER BY DisplayName"));
    for (int r = 0; r < rows->rowCount(); ++r) {
        const QString path = rows->value(r, 0).toString();
        const QString crc = rows->value(r, 1).toString();
        if (path == doomed || path == folder)
            QCOMPARE(crc, QStringLiteral("OLD"));
        else
            QVERIFY2(crc != QLatin1String("OLD") && crc.size() >= 1 && crc.size() <= 8, qPrintable(path));
    }
    QCOMPARE(integrityCheck(*env.db), QStringLiteral("ok"));
}

void TestFaultsIo::fullDiskDuringBackup_data()
{
    QTest::addColumn<int>("sixteenths"); // room for this much of the copy
    QTest::newRow("a sixteenth") << 1;
    QTest::newRow("a quarter") << 4;
    QTest::newRow("half") << 8;
    QTest::newRow("three quarters") << 12;
}

void TestFaultsIo::fullDiskDuringBackup()
{
    QFETCH(int, sixteenths);
    TestEnvironment env;
    bench::GeneratorOptions options;
    options.rows = 5000;
    QVERIFY(bench::generateCatalogue(*env.db, options));
    env.db->close();
    QCOMPARE(runLudora(env.root(), {QStringLiteral("backup")}).exitCode, 0);
    const QString backup = env.path(QStringLiteral("pinball.BU"));
    const QByteArray lastGood = readAll(backup);
    QVERIFY(lastGood.size() > 256 * 1024);

    // The next backup runs out of room part way through.
    QProcess p;
    p.setProgram(QStringLiteral(LUDORA_EXECUTABLE));
    p.setArguments({QStringLiteral("--data-dir"), env.root(), QStringLiteral("backup")});
    const rlim_t room = rlim_t(lastGood.size() * sixteenths / 16);
    p.setChildProcessModifier([room] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{room, room};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    p.start();
    QVERIFY(p.waitForFinished(30000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    QVERIFY2(err.startsWith(QLatin1String("ludora: ")) && err.size() > 12, qPrintable(err));
    qInfo() << "backup:" << err.trimmed();

    QCOMPARE(readAll(backup), lastGood);
    QCOMPARE(strays(env.root()), QStringList());
    CatalogueDatabase check;
    QVERIFY(check.open(backup));
    QCOMPARE(integrityCheck(check), QStringLiteral("ok"));
}

void TestFaultsIo::fullDiskDuringWindowBackup()
{
    TestEnvironment env;
    bench::GeneratorOptions options;
    options.rows = 3000;
    QVERIFY(bench::generateCatalogue(*env.db, options));
    const QString backup = env.writeFile(QStringLiteral("pinball.BU"), "the last backup");
    FakeMainWindow main;
    env.prompts.answerMessage(PromptAnswer::Ok);
    {
        FileSizeLimit limit(64 * 1024);
        QVERIFY(limit.ok());
        backupDataCommand(env.ctx, main);
    }
    LUDORA_VERIFY_PROMPTS(env.prompts);
    QCOMPARE(env.prompts.calls().size(), 1);
    QCOMPARE(env.prompts.calls().first().icon, PromptIcon::Critical);
    qInfo() << "window backup:" << env.prompts.calls().first().text;
    QCOMPARE(readAll(backup), QByteArray("the last backup"));
    QCOMPARE(strays(env.root()), QStringList());
}

void TestFaultsIo::fullDiskDuringJpegSave()
{
    TestEnvironment env;
    cDIBSection picture;
    QVERIFY(picture.Create(800, 600));
    for (int i = 0; i < 800 * 600 * 3; i += 7)
        picture.DIBSectionBitsPtr()[i] = std::uint8_t(i * 31);
    const QString path = env.path(QStringLiteral("pictures/shot.jpg"));
    QDir().mkpath(env.path(QStringLiteral("pictures")));
    const QByteArray old = "the old picture";
    env.writeFile(QStringLiteral("pictures/shot.jpg"), old);

    QList<PictureMessage> told;
    bool written = true;
    {
        FileSizeLimit limit(4096);
        QVERIFY(limit.ok());
        written = IJL::WriteJPEGFile(picture, path, [&](const PictureMessage& m) { told << m; });
    }
    QVERIFY(!written);
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().text.contains(path), qPrintable(told.first().text));
    qInfo() << "JPEG:" << told.first().text;
    QCOMPARE(readAll(path), old);
    QCOMPARE(QDir(env.path(QStringLiteral("pictures"))).entryList(QDir::Files),
             QStringList{QStringLiteral("shot.jpg")});
}

void TestFaultsIo::fullDiskCountsOnlyCommittedRows_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("scan") << QStringLiteral("scan");
    QTest::newRow("update-crcs") << QStringLiteral("update-crcs");
}

// The disk fills up part way through a long write: the number the command ends
// with is the number of rows that stayed in the catalogue, not the number it
// had written before the failing batch was lost.
void TestFaultsIo::fullDiskCountsOnlyCommittedRows()
{
    QFETCH(QString, command);
    const int files = 2000;
    // The same work twice: once with room to measure how far the catalogue's
    // files grow, once with room for about half of it.
    auto prepare = [&](TestEnvironment& env) {
        for (int i = 0; i < files; ++i) {
            const QString path =
                env.writeFile(QStringLiteral("tables/f%1/Table %2.vpt").arg(i / 200).arg(i, 4, 10, QLatin1Char('0')),
                              QByteArray(512, char('a' + i % 26)) + QByteArray::number(i));
            if (command == QLatin1String("update-crcs"))
                env.insertTable(
                    {{QStringLiteral("DisplayName"), QStringLiteral("Table %1").arg(i, 4, 10, QLatin1Char('0'))},
                     {QStringLiteral("FileName"), path},
                     {QStringLiteral("CRC"), QStringLiteral("OLD")}});
        }
        env.db->close();
    };
    auto args = [&](TestEnvironment& env) {
        return command == QLatin1String("scan") ? QStringList{command, env.path(QStringLiteral("tables"))}
                                                : QStringList{QStringLiteral("--yes"), command};
    };
    auto kept = [&](TestEnvironment& env) {
        CatalogueDatabase check;
        if (!check.open(env.path(QStringLiteral("pinball.mdb"))))
            return qint64(-1);
        const QString sql = command == QLatin1String("scan")
            ? QStringLiteral("SELECT count(*) FROM Tables")
            : QStringLiteral("SELECT count(*) FROM Tables WHERE CRC <> 'OLD'");
        return CatalogueSql::query(check, sql)->value(0, 0).toLongLong();
    };

    // The largest of the catalogue's files before and after the work: the room
    // given is what it held before plus half of what it grew by.
    auto largest = [](TestEnvironment& env) {
        return std::max(fileSize(env.path(QStringLiteral("pinball.mdb-wal"))),
                        fileSize(env.path(QStringLiteral("pinball.mdb"))));
    };
    qint64 before = 0;
    qint64 grown = 0;
    {
        TestEnvironment roomy;
        prepare(roomy);
        before = largest(roomy);
        const Run full = runWithRoom(roomy.root(), args(roomy), 0);
        QCOMPARE(full.exitCode, 0);
        QCOMPARE(full.out.trimmed(), QString::number(files));
        grown = largest(roomy) - before;
    }
    QVERIFY(grown > 0);
    TestEnvironment env;
    prepare(env);
    const Run r = runWithRoom(env.root(), args(env), rlim_t(before + grown / 2));
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 1);
    qInfo().noquote() << command << "with" << before + grown / 2
                      << "bytes of room:" << r.err.section(QLatin1Char('\n'), -2).trimmed() << "| printed"
                      << r.out.trimmed();
    const qint64 rows = kept(env);
    QVERIFY2(rows > 0 && rows < files, qPrintable(QString::number(rows)));
    QCOMPARE(r.out.trimmed().section(QLatin1Char('\n'), -1), QString::number(rows));
    CatalogueDatabase check;
    QVERIFY(check.open(env.path(QStringLiteral("pinball.mdb"))));
    QCOMPARE(integrityCheck(check), QStringLiteral("ok"));
}

LUDORA_TEST_MAIN(TestFaultsIo)
#include "test_faults_io.moc"
