// The VPS database download against a local server: fetched only when the
// change time moved, the old copy kept on every kind of failure, the address
// rule on the first address and on redirects, Cancel in the middle.

#include "support/filesizelimit.h"
#include "support/localhttpserver.h"
#include "support/ludoraprocess.h"
#include "support/testenv.h"
#include "support/testmain.h"
#include "vps/ui/frmvpsupdate.h"
#include "vps/vpsdownload.h"

#include <QDir>
#include <QPushButton>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ludora;
using ludora::test::LocalHttpServer;

namespace {

const QByteArray kOldDb = R"([{"id":"old1","name":"Old Game","tableFiles":[]}])";
const QByteArray kNewDb =
    R"([{"id":"g1","name":"Firepower","manufacturer":"Williams","year":1980,"tableFiles":[{"id":"t1"}]},)"
    R"({"id":"g2","name":"Gorgar","manufacturer":"Williams","year":1979}])";

// A gzip member of bytes (header, raw deflate, CRC-32, length), as a server
// sends a body with Content-Encoding: gzip.
QByteArray gzip(const QByteArray& bytes)
{
    const QByteArray zlib = qCompress(bytes, 9); // 4-byte length, zlib header, deflate, Adler-32
    QByteArray out = QByteArray::fromHex("1f8b0800000000000003");
    out += zlib.mid(6, zlib.size() - 10);
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    const quint32 size = quint32(bytes.size());
    for (const quint32 v : {crc, size})
        for (int k = 0; k < 4; ++k)
            out += char((v >> (8 * k)) & 0xFF);
    return out;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Files in the folder other than the database and its change time: leftovers.
QStringList leftovers(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files);
    names.removeAll(QStringLiteral("vpsdb.json"));
    names.removeAll(QStringLiteral("vpsdb.json.lastUpdated"));
    return names;
}

} // namespace

class TestVpsDownload : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_target;

    VpsDownload::Request request(LocalHttpServer& server) const
    {
        VpsDownload::Request r;
        r.databaseUrl = server.url(QStringLiteral("/vps-db/db/vpsdb.json"));
        r.target = m_target;
        return r;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        const QStringList names = QDir(m_dir.path()).entryList(QDir::Files);
        for (const QString& n : names)
            QFile::remove(m_dir.filePath(n));
        m_target = m_dir.filePath(QStringLiteral("vpsdb.json"));
    }

    void addressRule_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://virtualpinballspreadsheet.github.io/vps-db/db/vpsdb.json" << true;
        QTest::newRow("http elsewhere") << "http://virtualpinballspreadsheet.github.io/vpsdb.json" << false;
        QTest::newRow("http localhost") << "http://localhost:8080/vpsdb.json" << true;
        QTest::newRow("http LOCALHOST") << "http://LOCALHOST/vpsdb.json" << true;
        QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:1234/x" << true;
        QTest::newRow("http 127.5.6.7") << "http://127.5.6.7/x" << true;
        QTest::newRow("http ::1") << "http://[::1]:99/x" << true;
        QTest::newRow("http 128.0.0.1") << "http://128.0.0.1/x" << false;
        QTest::newRow("http 10.0.0.1") << "http://10.0.0.1/x" << false;
        QTest::newRow("http name starting 127") << "http://127.0.0.1.example.com/x" << false;
        QTest::newRow("http localhost look-alike") << "http://localhost.example.com/x" << false;
        QTest::newRow("user info") << "https://user:pw@example.com/x" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/x" << false;
        QTest::newRow("no host") << "https:///x" << false;
        QTest::newRow("empty") << "" << false;
    }
    void addressRule()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(isAllowedVpsAddress(QUrl(url)), allowed);
    }

    void stampUrlSitsOneFolderAbove()
    {
        QCOMPARE(vpsStampUrlFor(defaultVpsDatabaseUrl()),
                 QUrl(QStringLiteral("https://virtualpinballspreadsheet.github.io/vps-db/lastUpdated.json")));
    }

    void parseStamp_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("stamp");
        QTest::newRow("number") << QByteArray("1708300000000") << "1708300000000";
        QTest::newRow("line end") << QByteArray("1708300000000\n") << "1708300000000";
        QTest::newRow("quoted") << QByteArray("\"1708300000000\"") << "1708300000000";
        QTest::newRow("fraction") << QByteArray("1708300000000.0") << "1708300000000";
        QTest::newRow("html") << QByteArray("<html>error</html>") << "";
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("negative") << QByteArray("-5") << "";
    }
    void parseStamp()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, stamp);
        QCOMPARE(VpsDownload::parseStamp(bytes), stamp);
    }

    // Changed, then unchanged (nothing fetched), then changed again.
    void fetchesOnlyWhenTheChangeTimeMoves()
    {
        LocalHttpServer server;
        QVERIFY(server.isListening());
        server.setFile(QStringLiteral("/vps-db/lastUpdated.json"), "1708300000000");
        server.setFile(QStringLiteral("/vps-db/db/vpsdb.json"), kNewDb);
        writeAll(m_target, kOldDb);

        VpsDownload download;
        QSignalSpy progress(&download, &VpsDownload::progress);
        QCOMPARE(download.run(request(server)), VpsDownload::Outcome::Updated);
        QCOMPARE(readAll(m_target), kNewDb);
        QCOMPARE(readAll(VpsDownload::stampFileFor(m_target)).trimmed(), QByteArray("1708300000000"));
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last().at(0).toLongLong(), qint64(kNewDb.size()));
        QCOMPARE(server.hits(QStringLiteral("/vps-db/db/vpsdb.json")), 1);

        QCOMPARE(download.run(request(server)), VpsDownload::Outcome::Unchanged);
        QCOMPARE(download.message(), QStringLiteral("The VPS database is up to date."));
        QCOMPARE(server.hits(QStringLiteral("/vps-db/db/vpsdb.json")), 1);
        QCOMPARE(server.hits(QStringLiteral("/vps-db/lastUpdated.json")), 2);

        const QByteArray newer = kNewDb + "\n";
        server.setFile(QStringLiteral("/vps-db/lastUpdated.json"), "1708400000000");
        server.setFile(QStringLiteral("/vps-db/db/vpsdb.json"), newer);
        QCOMPARE(download.run(request(server)), VpsDownload::Outcome::Updated);
        QCOMPARE(readAll(m_target), newer);
        QCOMPARE(server.hits(QStringLiteral("/vps-db/db/vpsdb.json")), 2);
        QCOMPARE(leftovers(m_dir.path()), QStringList());
    }

    // A missing database is fetched even when the remembered change time matches.
    void missingCopyIsFetchedAgain()
    {
        LocalHttpServer server;
        server.setFile(QStringLiteral("/vps-db/lastUpdated.json"), "1708300000000");
        server.setFile(QStringLiteral("/vps-db/db/vpsdb.json"), kNewDb);
        writeAll(VpsDownload::stampFileFor(m_target), "1708300000000\n");
        VpsDownload download;
        QCOMPARE(download.run(request(server)), VpsDownload::Outcome::Updated);
        QCOMPARE(readAll(m_target), kNewDb);
    }

    // Every failure keeps the old copy and the old change time, and leaves no
    // temporary file behind.
    void failuresKeepTheOldCopy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("broken json") << "broken"
                                     << "is not a VPS database";
        QTest::newRow("not a list") << "object"
                                    << "is not a VPS database";
        QTest::newRow("cut connection") << "cut"
                                        << "";
        QTest::newRow("cut without a length") << "cut-unannounced"
                                              << "";
        QTest::newRow("too large, announced") << "large"
                                              << "larger than";
        QTest::newRow("too large, unannounced") << "large-unannounced"
                                                << "larger than";
        QTest::newRow("database missing") << "404"
                                          << "404";
        QTest::newRow("change time missing") << "stamp-404"
                                             << "change time";
        QTest::newRow("change time unreadable") << "stamp-html"
                                                << "holds no change time";
    }
    void failuresKeepTheOldCopy()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        LocalHttpServer server;
        LocalHttpServer::Reply stamp;
        stamp.body = "1708400000000";
        LocalHttpServer::Reply db;
        db.body = kNewDb;
        VpsDownload::Request r = request(server);
        if (kind == QLatin1String("broken")) {
            db.body = kNewDb.left(kNewDb.size() / 2);
        } else if (kind == QLatin1String("object")) {
            db.body = R"({"name":"not a list"})";
        } else if (kind == QLatin1String("cut")) {
            db.cutAfter = kNewDb.size() / 2;
        } else if (kind == QLatin1String("cut-unannounced")) {
            // Without a length the close looks like the end: the check of the file catches it.
            db.cutAfter = kNewDb.size() / 2;
            db.sendLength = false;
        } else if (kind == QLatin1String("large")) {
            r.maxBytes = 32;
        } else if (kind == QLatin1String("large-unannounced")) {
            r.maxBytes = 32;
            db.sendLength = false;
        } else if (kind == QLatin1String("404")) {
            db.status = 404;
        } else if (kind == QLatin1String("stamp-404")) {
            stamp.status = 404;
        } else if (kind == QLatin1String("stamp-html")) {
            stamp.body = "<html>moved</html>";
        }
        server.setReply(QStringLiteral("/vps-db/lastUpdated.json"), stamp);
        server.setReply(QStringLiteral("/vps-db/db/vpsdb.json"), db);
        writeAll(m_target, kOldDb);
        writeAll(VpsDownload::stampFileFor(m_target), "1708300000000\n");

        VpsDownload download;
        QCOMPARE(download.run(r), VpsDownload::Outcome::Failed);
        QVERIFY2(download.message().contains(reason), qPrintable(download.message()));
        QVERIFY(download.message().contains(QStringLiteral("The previous copy is kept.")));
        QCOMPARE(readAll(m_target), kOldDb);
        QCOMPARE(readAll(VpsDownload::stampFileFor(m_target)), QByteArray("1708300000000\n"));
        QCOMPARE(leftovers(m_dir.path()), QStringList());
    }

    // A first download that fails leaves no file, and claims no previous copy.
    void failedFirstDownload()
    {
        LocalHttpServer server;
        server.setFile(QStringLiteral("/vps-db/lastUpdated.json"), "1708400000000");
        server.setFile(QStringLiteral("/vps-db/db/vpsdb.json"), "[{\"id\":");
        VpsDownload download;
        QCOMPARE(download.run(request(server)), VpsDownload::Outcome::Failed);
        QVERIFY2(!download.message().contains(QStringLiteral("previous copy")), qPrintable(download.message()));
        QVERIFY(!QFile::exists(m_target));
        QVERIFY(!QFile::exists(VpsDownload::stampFileFor(m_target)));
        QCOMPARE(leftovers(m_dir.path()), QStringList());
    }

    // The reader's own check decides what counts as a database.
    void requestCheckDecides()
    {
        LocalHttpServer server;
        server.setFile(QStringLiteral("/vps-db/lastUpdated.json"), "1708400000000");
        server.setFile(QStringLiteral("/vps-db/db/vpsdb.json"), kNewDb);
        writeAll(m_target, kOldDb);
        VpsDownload::Request r = request(server);
        QString checked;
        r.validate = [&checked](const QString& path, QString* error) {
            checked = path;
            *error = QStringLiteral("no games with tables");
            return false;
        };
        VpsDownload download;
        QCOMPARE(download.run(r), VpsDownload::Outcome::Failed);
        QVERIFY(download.message().contains(QStringLiteral("no games with tables")));
        QVERIFY(checked.startsWith(m_target + QLatin1Char('.'))); // the temporary file, not the database
        QCOMPARE(readAll(m_target), kOldDb);
    }

    // A local copy that no longer reads is fetched again, though the remote
    // change time is the one remembered.
    void damagedCopyIsFetchedAgain_data()
    {
        QTest::addColumn<QByteArray>("local");
        QTest::newRow("cut in half") << kNewDb.left(kNewDb.size() / 2);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a list") << QByteArray(R"({"id":"g1"})");
    }
    void damagedCopyIsFetchedAgain()
    {
        QFETCH(QByteArray, local);
        LocalHttpServer server;
        server.setFile(QStringLiteral("/vps-db/lastUpdated.json"), "1708300000000");
        server.setFile(QStringLiteral("/vps-db/db/vpsdb.json"), kNewDb);
        writeAll(m_target, local);
        writeAll(VpsDownload::stampFileFor(m_target), "1708300000000\n");
        VpsDownload download;
        QSignalSpy stages(&download, &VpsDownload::stageChanged);
        QCOMPARE(download.run(request(server)), VpsDownload::Outcome::Updated);
        QCOMPARE(readAll(m_target), kNewDb);
        QCOMPARE(server.hits(QStringLiteral("/vps-db/db/vpsdb.json")), 1);
        bool said = false;
        for (const QList<QVariant>& s : stages)
            said = said || s.first().toString().contains(QStringLiteral("does not read"));
        QVERIFY(said);
        // Now whole, the same change time leaves it alone.
        QCOMPARE(download.run(request(server)), VpsDownload::Outcome::Unchanged);
        QCOMPARE(server.hits(QStringLiteral("/vps-db/db/vpsdb.json")), 1);
    }

    // A server that drips the file (a few bytes every 20 ms) is abandoned once a
    // window of the transfer floor passes below its rate, and the message says
    // so; the old copy stays. The floor's window is shortened for the test: a
    // drip can only come slower than it is sent, never faster, so the outcome
    // does not depend on the machine's speed.
    void slowServerIsAbandoned()
    {
        LocalHttpServer server;
        server.setFile(QStringLiteral("/vps-db/lastUpdated.json"), "1708400000000");
        LocalHttpServer::Reply db;
        db.body = kNewDb + QByteArray(64 * 1024, ' ');
        db.dripEveryMs = 20;
        db.dripBytes = 2;
        server.setReply(QStringLiteral("/vps-db/db/vpsdb.json"), db);
        writeAll(m_target, kOldDb);
        VpsDownload::Request r = request(server);
        r.floor = {1024, 250};
        VpsDownload download;
        QSignalSpy progress(&download, &VpsDownload::progress);
        QCOMPARE(download.run(r), VpsDownload::Outcome::Failed);
        QVERIFY2(download.message().contains(QStringLiteral("a second, so the download was abandoned")),
                 qPrintable(download.message()));
        QVERIFY(!progress.isEmpty()); // it was receiving, only too slowly
        QCOMPARE(readAll(m_target), kOldDb);
        QCOMPARE(leftovers(m_dir.path()), QStringList());
    }

    // A server that sends a little and then nothing at all.
    void stalledServerIsAbandoned()
    {
        LocalHttpServer server;
        server.setFile(QStringLiteral("/vps-db/lastUpdated.json"), "1708400000000");
        LocalHttpServer::Reply db;
        db.body = kNewDb;
        db.holdAfter = 4;
        server.setReply(QStringLiteral("/vps-db/db/vpsdb.json"), db);
        VpsDownload::Request r = request(server);
        r.floor = {1024, 100};
        VpsDownload download;
        QCOMPARE(download.run(r), VpsDownload::Outcome::Failed);
        QVERIFY2(download.message().contains(QStringLiteral("abandoned")), qPrintable(download.message()));
        server.release();
        QVERIFY(!QFile::exists(m_target));
    }

    // What went wrong in words a user reads: no bare status codes, no codec's
    // empty message, no "Unknown error", no temporary file's template.
    void failuresSayWhatHappened_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("says");
        QTest::newRow("redirect loop") << "loop"
                                       << "sent the download on more than 5 times";
        QTest::newRow("redirect to file:") << "file"
                                           << "never sent on to a file: address";
        QTest::newRow("redirect to data:") << "data"
                                           << "never sent on to a data: address";
        QTest::newRow("redirect to ftp:") << "ftp"
                                          << "never sent on to a ftp: address";
        QTest::newRow("gzip bomb") << "bomb"
                                   << "could not be unpacked";
        QTest::newRow("full disk") << "full"
                                   << "the file grew larger than this system lets Ludora write";
    }
    void failuresSayWhatHappened()
    {
        QFETCH(QString, kind);
        QFETCH(QString, says);
        LocalHttpServer server;
        server.setFile(QStringLiteral("/vps-db/lastUpdated.json"), "1708400000000");
        const QString path = QStringLiteral("/vps-db/db/vpsdb.json");
        if (kind == QLatin1String("loop")) {
            server.setRedirect(path, server.url(QStringLiteral("/other")));
            server.setRedirect(QStringLiteral("/other"), server.url(path));
        } else if (kind == QLatin1String("file")) {
            server.setRedirect(path, QUrl(QStringLiteral("file:///etc/passwd")));
        } else if (kind == QLatin1String("data")) {
            server.setRedirect(path, QUrl(QStringLiteral("data:text/plain,[]")));
        } else if (kind == QLatin1String("ftp")) {
            server.setRedirect(path, QUrl(QStringLiteral("ftp://127.0.0.1/vpsdb.json")));
        } else if (kind == QLatin1String("bomb")) {
            LocalHttpServer::Reply bomb;
            bomb.body = gzip(QByteArray(32 * 1024 * 1024, '\0'));
            bomb.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
            server.setReply(path, bomb);
        } else {
            server.setFile(path, kNewDb + QByteArray(256 * 1024, ' '));
        }
        writeAll(m_target, kOldDb);
        VpsDownload download;
        VpsDownload::Outcome outcome;
        if (kind == QLatin1String("full")) {
            test::FileSizeLimit limit(64 * 1024); // the temporary file cannot grow past it
            QVERIFY(limit.ok());
            outcome = download.run(request(server));
        } else {
            outcome = download.run(request(server));
        }
        QCOMPARE(outcome, VpsDownload::Outcome::Failed);
        QVERIFY2(download.message().contains(says), qPrintable(download.message()));
        for (const char* never : {"Unknown error", "XXXXXX", "answered 100", "302 Found", "failed: ."})
            QVERIFY2(!download.message().contains(QLatin1String(never)), qPrintable(download.message()));
        QCOMPARE(readAll(m_target), kOldDb);
        QCOMPARE(leftovers(m_dir.path()), QStringList());
    }

    // A folder nothing may be written in (sysfs refuses even the superuser the
    // tests run as): the message names the folder and why, not the temporary
    // file's template.
    void unwritableFolderSaysSo()
    {
        if (QFileInfo(QStringLiteral("/sys/kernel")).isDir() == false)
            QSKIP("no sysfs here");
        LocalHttpServer server;
        server.setFile(QStringLiteral("/vps-db/lastUpdated.json"), "1708400000000");
        server.setFile(QStringLiteral("/vps-db/db/vpsdb.json"), kNewDb);
        VpsDownload::Request r = request(server);
        r.target = QStringLiteral("/sys/vpsdb.json");
        VpsDownload download;
        QCOMPARE(download.run(r), VpsDownload::Outcome::Failed);
        QVERIFY2(download.message().contains(
                     QStringLiteral("nothing can be written in the folder /sys: Ludora may not write there")),
                 qPrintable(download.message()));
        QVERIFY2(!download.message().contains(QStringLiteral("XXXXXX")), qPrintable(download.message()));
        QCOMPARE(server.hits(QStringLiteral("/vps-db/db/vpsdb.json")), 0);
    }

    void redirects_data()
    {
        QTest::addColumn<bool>("toLocal");
        QTest::newRow("to this computer") << true;
        QTest::newRow("to plain http elsewhere") << false;
    }
    void redirects()
    {
        QFETCH(bool, toLocal);
        LocalHttpServer server;
        server.setFile(QStringLiteral("/vps-db/lastUpdated.json"), "1708400000000");
        server.setFile(QStringLiteral("/mirror/vpsdb.json"), kNewDb);
        // 192.0.2.1 is a documentation address: refused before anything is sent there.
        server.setRedirect(QStringLiteral("/vps-db/db/vpsdb.json"),
                           toLocal ? server.url(QStringLiteral("/mirror/vpsdb.json"))
                                   : QUrl(QStringLiteral("http://192.0.2.1/vpsdb.json")));
        writeAll(m_target, kOldDb);
        VpsDownload download;
        const VpsDownload::Outcome outcome = download.run(request(server));
        if (toLocal) {
            QCOMPARE(outcome, VpsDownload::Outcome::Updated);
            QCOMPARE(readAll(m_target), kNewDb);
        } else {
            QCOMPARE(outcome, VpsDownload::Outcome::Failed);
            QVERIFY2(download.message().contains(QStringLiteral("192.0.2.1")), qPrintable(download.message()));
            QCOMPARE(readAll(m_target), kOldDb);
        }
    }

    void refusedAddressFetchesNothing()
    {
        writeAll(m_target, kOldDb);
        VpsDownload::Request r;
        r.databaseUrl = QUrl(QStringLiteral("http://192.0.2.1/vps-db/db/vpsdb.json"));
        r.target = m_target;
        VpsDownload download;
        QCOMPARE(download.run(r), VpsDownload::Outcome::Failed);
        QVERIFY(download.message().contains(QStringLiteral("refused")));
        QCOMPARE(readAll(m_target), kOldDb);
    }

    // Cancel when the server has sent half the file and holds the rest.
    void cancelInTheMiddle()
    {
        LocalHttpServer server;
        server.setFile(QStringLiteral("/vps-db/lastUpdated.json"), "1708400000000");
        LocalHttpServer::Reply db;
        db.body = kNewDb;
        db.holdAfter = kNewDb.size() / 2;
        server.setReply(QStringLiteral("/vps-db/db/vpsdb.json"), db);
        writeAll(m_target, kOldDb);

        VpsDownload download;
        connect(&download, &VpsDownload::progress, &download, [&download](qint64 received, qint64) {
            if (received > 0)
                download.cancel();
        });
        QCOMPARE(download.run(request(server)), VpsDownload::Outcome::Cancelled);
        server.release();
        QCOMPARE(readAll(m_target), kOldDb);
        QVERIFY(!QFile::exists(VpsDownload::stampFileFor(m_target)));
        QCOMPARE(leftovers(m_dir.path()), QStringList());
    }

    // The command: default target in the data folder, the VPSDB setting, the
    // result line, the exit status.
    void command()
    {
        test::TestEnvironment env;
        LocalHttpServer server;
        server.setFile(QStringLiteral("/vps-db/lastUpdated.json"), "1708300000000");
        server.setFile(QStringLiteral("/vps-db/db/vpsdb.json"), kNewDb);
        const QString url = server.url(QStringLiteral("/vps-db/db/vpsdb.json")).toString();

        test::LudoraRun run = test::runLudora(env, {QStringLiteral("vps-update"), QStringLiteral("--url"), url});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(readAll(env.path(QStringLiteral("vpsdb.json"))), kNewDb);
        QVERIFY2(run.out.contains(QStringLiteral("updated")), qPrintable(run.out));

        run = test::runLudora(env, {QStringLiteral("vps-update"), QStringLiteral("--url"), url});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(QStringLiteral("up to date")), qPrintable(run.out));
        QCOMPARE(server.hits(QStringLiteral("/vps-db/db/vpsdb.json")), 1);

        // VPSDB names another file.
        const QString elsewhere = env.path(QStringLiteral("vps/other.json"));
        env.settings->write(QStringLiteral("VPSDB"), elsewhere);
        env.settings->sync();
        run = test::runLudora(env, {QStringLiteral("vps-update"), QStringLiteral("--url"), url});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(readAll(elsewhere), kNewDb);

        server.setFile(QStringLiteral("/vps-db/lastUpdated.json"), "1708400000000");
        server.setFile(QStringLiteral("/vps-db/db/vpsdb.json"), "[{broken");
        run = test::runLudora(env, {QStringLiteral("vps-update"), QStringLiteral("--url"), url});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("The previous copy is kept.")), qPrintable(run.err));
        QCOMPARE(readAll(elsewhere), kNewDb);

        run = test::runLudora(
            env,
            {QStringLiteral("vps-update"), QStringLiteral("--url"), QStringLiteral("http://192.0.2.1/vpsdb.json")});
        QCOMPARE(run.exitCode, 1);
        run = test::runLudora(env, {QStringLiteral("vps-update"), QStringLiteral("stray")});
        QCOMPARE(run.exitCode, 2);
    }

    // The window: it says what happened through the prompts and closes; Cancel
    // in the middle closes it without a message and keeps the old copy.
    void window_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("result");
        QTest::newRow("updated") << "updated"
                                 << "The VPS database was updated" << int(QDialog::Accepted);
        QTest::newRow("broken") << "broken"
                                << "The VPS database could not be updated" << int(QDialog::Rejected);
        QTest::newRow("cancelled") << "cancelled"
                                   << "" << int(QDialog::Rejected);
    }
    void window()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(int, result);
        test::TestEnvironment env;
        LocalHttpServer server;
        server.setFile(QStringLiteral("/vps-db/lastUpdated.json"), "1708300000000");
        LocalHttpServer::Reply db;
        db.body = kind == QLatin1String("broken") ? QByteArray("[{") : kNewDb;
        if (kind == QLatin1String("cancelled"))
            db.holdAfter = 8;
        server.setReply(QStringLiteral("/vps-db/db/vpsdb.json"), db);
        const QString target = env.path(QStringLiteral("vpsdb.json"));
        writeAll(target, kOldDb);

        frmVpsUpdate w(env.ctx);
        w.setDatabaseUrl(server.url(QStringLiteral("/vps-db/db/vpsdb.json")));
        QSignalSpy finished(&w, &QDialog::finished);
        if (kind == QLatin1String("cancelled")) {
            connect(&w.download(), &VpsDownload::progress, &w, [&w](qint64 received, qint64) {
                if (received > 0)
                    QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
            });
        } else {
            env.prompts.answerMessage(PromptAnswer::Ok);
        }
        w.start();
        QVERIFY(!finished.isEmpty() || finished.wait(30000));
        server.release();
        QCOMPARE(finished.first().first().toInt(), result);
        if (message.isEmpty()) {
            QCOMPARE(env.prompts.count(), 0);
        } else {
            QVERIFY2(env.prompts.last().text.startsWith(message), qPrintable(env.prompts.last().text));
            QCOMPARE(env.prompts.last().title, QStringLiteral("Update VPS Database"));
        }
        QCOMPARE(readAll(target), kind == QLatin1String("updated") ? kNewDb : kOldDb);
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }
};

LUDORA_TEST_MAIN(TestVpsDownload)
#include "test_vpsdownload.moc"
