// Hostile community data: VPS databases that are no regular file, are too
// large or hold odd numbers, given to the reader, to every command that reads
// one and to the review window's job; and escape codes in every text those
// commands print (the catalogue's rows, the database's games and releases).
// (bench/reliability/hostile.sh times the files as whole commands.)

#include "reliability/reliabilitysupport.h"
#include "support/fakemainwindow.h"
#include "support/localhttpserver.h"
#include "support/testenv.h"
#include "support/testmain.h"
#include "vps/ui/frmidentify.h"
#include "vps/ui/identifyjob.h"
#include "vps/vpsdatabase.h"

#include <QDir>
#include <QFile>
#include <QFuture>
#include <QLabel>
#include <QPromise>
#include <QSignalSpy>
#include <QThreadPool>
#include <sys/stat.h>
#include <unistd.h>

using namespace ludora;
using namespace ludora::test;

namespace {

const QByteArray kGoodDb = R"([{"id":"g1","name":"Firepower","manufacturer":"Williams","year":1980,)"
                           R"("tableFiles":[{"id":"t1","authors":["JP"],"version":"1.0"}]}])";

// The hostile file of that kind in folder; "devzero" is the device itself.
QString hostileDatabase(const TestEnvironment& env, const QString& kind)
{
    const QString path = env.path(QStringLiteral("hostile-") + kind + QStringLiteral(".json"));
    if (kind == QLatin1String("devzero"))
        return QStringLiteral("/dev/zero");
    if (kind == QLatin1String("fifo")) {
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            return {};
    } else if (kind == QLatin1String("folder")) {
        QDir().mkpath(path);
    } else if (kind == QLatin1String("sparse-1g") || kind == QLatin1String("just-over-64mb")) {
        // Sparse: the size is claimed, no block is written.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || !f.write("[", 1))
            return {};
        f.resize(kind == QLatin1String("sparse-1g") ? 1024LL * 1024 * 1024 : VpsDatabase::maxFileBytes + 1);
    } else if (kind == QLatin1String("deep")) {
        env.writeFile(QFileInfo(path).fileName(), QByteArray(100000, '['));
    }
    return path;
}

bool hasControlCharacters(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\t')
            continue;
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f))
            return true;
    }
    return false;
}

} // namespace

class TestHostileVps : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each refused at once with what is wrong, before a byte is parsed; no wait
    // for a FIFO's writer, no endless read of /dev/zero, no gigabyte in memory.
    void readerRefusesAtOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("FIFO without a writer") << "fifo"
                                               << "not a regular file";
        QTest::newRow("/dev/zero") << "devzero"
                                   << "not a regular file";
        QTest::newRow("a folder") << "folder"
                                  << "is a folder";
        QTest::newRow("1 GB sparse file") << "sparse-1g"
                                          << "larger than 64 MB";
        QTest::newRow("one byte over 64 MB") << "just-over-64mb"
                                             << "larger than 64 MB";
        QTest::newRow("100,000 nested lists") << "deep"
                                              << "is not a VPS database";
    }
    void readerRefusesAtOnce()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TestEnvironment env;
        const QString path = hostileDatabase(env, kind);
        QVERIFY(!path.isEmpty());
        QString error;
        QVERIFY(!VpsDatabase::load(path, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY2(error.contains(path), qPrintable(error));
    }

    // Numbers far outside any integer are read as numbers, never cast: 1e308
    // as a text field, a year, a time, a count of players.
    void hugeNumbersReadAsNumbers()
    {
        const QByteArray json =
            R"([{"id":1e308,"name":-1e308,"manufacturer":1e308,"year":1e308,"players":-1e308,)"
            R"("updatedAt":1e308,"tableFiles":[{"id":9.3e18,"version":1.5e300,"createdAt":-1e308}]}])";
        QString error;
        const auto db = VpsDatabase::fromJson(json, &error);
        QVERIFY2(db, qPrintable(error));
        const VpsGame& g = db->games().first();
        QCOMPARE(g.id, QStringLiteral("1e+308"));
        QCOMPARE(g.name, QStringLiteral("-1e+308"));
        QCOMPARE(g.year, 0);
        QCOMPARE(g.players, 0);
        QCOMPARE(g.updatedAt, Q_INT64_C(0));
        QCOMPARE(g.tableFiles.first().id, QStringLiteral("9.3e+18"));
        QCOMPARE(g.tableFiles.first().createdAt, Q_INT64_C(0));
    }

    // The same files through every command that reads the database: exit 1 at
    // once with the path and the reason, nothing on standard output.
    void commandsRefuseAtOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("reason");
        for (const char* command : {"identify", "vps-updates", "vps-pictures"}) {
            QTest::addRow("%s, FIFO", command) << "fifo" << command << "not a regular file";
            QTest::addRow("%s, /dev/zero", command) << "devzero" << command << "not a regular file";
            QTest::addRow("%s, 1 GB sparse", command) << "sparse-1g" << command << "larger than 64 MB";
        }
    }
    void commandsRefuseAtOnce()
    {
        QFETCH(QString, kind);
        QFETCH(QString, command);
        QFETCH(QString, reason);
        TestEnvironment env;
        env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Firepower")},
                         {QStringLiteral("FileName"), QStringLiteral("/t/Firepower.vpx")},
                         {QStringLiteral("VPSGameID"), QStringLiteral("g1")},
                         {QStringLiteral("VPSTableID"), QStringLiteral("t1")}});
        const QString path = hostileDatabase(env, kind);
        QVERIFY(!path.isEmpty());
        // vps-pictures reads the database the VPSDB setting names; the others take --vpsdb.
        env.settings->write(QStringLiteral("VPSDB"), path);
        env.settings->sync();
        env.db->close();
        const QStringList args = command == QLatin1String("vps-pictures")
            ? QStringList{command}
            : QStringList{command, QStringLiteral("--vpsdb"), path};
        const Run run = runLudora(env.root(), args, 30000);
        QVERIFY2(run.finished, "the command did not finish");
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(reason) && run.err.contains(path), qPrintable(run.err));
        QCOMPARE(run.out, QString());
    }

    // The review window's job: it answers with the reason, so the window shows
    // it and the worker thread ends (a FIFO kept the process alive after the
    // window closed; /dev/zero ended in an unhandled exception).
    void identifyJobAnswersAtOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("FIFO") << "fifo"
                              << "not a regular file";
        QTest::newRow("/dev/zero") << "devzero"
                                   << "not a regular file";
        QTest::newRow("1 GB sparse") << "sparse-1g"
                                     << "larger than 64 MB";
    }
    void identifyJobAnswersAtOnce()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TestEnvironment env;
        const QString path = hostileDatabase(env, kind);
        QPromise<IdentifyResult> promise;
        QFuture<IdentifyResult> future = promise.future();
        promise.start();
        runIdentifyJob(promise, env.db->path(), path);
        promise.finish();
        QCOMPARE(future.resultCount(), 1);
        const IdentifyResult result = future.result();
        QVERIFY2(result.error.contains(reason), qPrintable(result.error));
        QVERIFY(!result.vps);
    }

    // The window itself with VPSDB on a FIFO: it shows the reason, and once it
    // is closed no worker is left (the process can end).
    void identifyWindowLeavesNoWorker()
    {
        TestEnvironment env;
        FakeMainWindow main;
        const QString fifo = hostileDatabase(env, QStringLiteral("fifo"));
        env.settings->write(QStringLiteral("VPSDB"), fifo);
        {
            frmIdentify w(env.ctx, &main);
            QSignalSpy done(&w, &frmIdentify::identifyFinished);
            w.startIdentify();
            QVERIFY(!done.isEmpty() || done.wait(30000));
            QVERIFY2(w.lblStatus->text().contains(QStringLiteral("not a regular file")),
                     qPrintable(w.lblStatus->text()));
            w.close();
        }
        QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    }

    // Escape sequences, the bell, C1 codes and NUL in every text the VPS
    // commands print: the game's name and manufacturer, the releases' authors
    // and the newer release's address (an OSC 8 link to a local file), the row's name and
    // file name. None reaches the terminal as a control character; --json
    // gives the texts back exactly.
    void controlCharactersNeverReachTheTerminal()
    {
        TestEnvironment env;
        LocalHttpServer server;
        server.setFile(QStringLiteral("/page.png"), "<html>not a picture</html>", "text/html");
        const QString evil = QStringLiteral("\x1b]0;owned\x07\x1b[2J\u009b31m\u0000");
        const QString picture = server.url(QStringLiteral("/page.png")).toString();
        const QString db =
            QStringLiteral("[{\"id\":\"g1\",\"name\":\"Fire\\u001b]0;owned\\u0007power\",\"manufacturer\":\"Wil\\u001b["
                           "2Jliams\\u009b31m\","
                           "\"year\":1980,\"tableFiles\":["
                           "{\"id\":\"t1\",\"authors\":[\"JP\\u001b[5m\"],\"version\":\"1.0\",\"tableFormat\":\"VPX\","
                           "\"updatedAt\":1600000000000,\"imgUrl\":\"%1\"},"
                           "{\"id\":\"t2\",\"authors\":[\"JP\\u001b[5m\"],\"version\":\"2.0\",\"tableFormat\":\"VPX\","
                           "\"updatedAt\":1700000000000,\"imgUrl\":\"%1\","
                           "\"urls\":[{\"url\":\"https://example.org/\\u001b]8;;file:///etc/"
                           "passwd\\u0007click\\u001b]8;;\\u0007\"}]}]}]")
                .arg(picture);
        const QString dbPath = env.writeFile(QStringLiteral("vpsdb.json"), db.toUtf8());
        const QString name = QStringLiteral("Fire") + evil + QStringLiteral("power");
        const QString file = QStringLiteral("/t/Fire") + evil + QStringLiteral("power.vpx");
        const qint64 id = env.insertTable({{QStringLiteral("DisplayName"), name},
                                           {QStringLiteral("FileName"), file},
                                           {QStringLiteral("FileDate"), QStringLiteral("2001-01-01 00:00:00")},
                                           {QStringLiteral("VPSGameID"), QStringLiteral("g1")},
                                           {QStringLiteral("VPSTableID"), QStringLiteral("t1")}});
        QVERIFY(id > 0);
        env.db->close();

        for (const QStringList& args :
             {QStringList{QStringLiteral("identify")}, QStringList{QStringLiteral("vps-updates")},
              QStringList{QStringLiteral("vps-pictures")}}) {
            const Run run = runLudora(env.root(), args);
            QVERIFY2(run.exitCode == 0, qPrintable(args.first() + QLatin1Char(' ') + run.err));
            QVERIFY2(!hasControlCharacters(run.out), qPrintable(args.first() + QStringLiteral(": ") + run.out));
            QVERIFY2(!hasControlCharacters(run.err), qPrintable(args.first() + QStringLiteral(": ") + run.err));
            QVERIFY2(run.out.contains(QChar(0xFFFD)) || run.err.contains(QChar(0xFFFD)),
                     qPrintable(args.first() + QStringLiteral(": ") + run.out + run.err));
        }
        // What each command prints of the texts, with the codes replaced.
        const Run updates = runLudora(env.root(), {QStringLiteral("vps-updates")});
        QVERIFY2(updates.out.contains(QStringLiteral("Fire\uFFFD]0;owned\uFFFD\uFFFD[2J\uFFFD31m\uFFFDpower")),
                 qPrintable(updates.out));
        QVERIFY2(updates.out.contains(QStringLiteral("https://example.org/\uFFFD]8;;file:///etc/passwd\uFFFDclick")),
                 qPrintable(updates.out));
        const Run json = runLudora(env.root(), {QStringLiteral("vps-updates"), QStringLiteral("--json")});
        QCOMPARE(json.exitCode, 0);
        QVERIFY2(json.out.contains(QStringLiteral("\\u001b]8;;file:///etc/passwd\\u0007")), qPrintable(json.out));
        QVERIFY(dbPath.endsWith(QStringLiteral("vpsdb.json")));
    }
};

LUDORA_TEST_MAIN(TestHostileVps)
#include "test_hostile_vps.moc"
