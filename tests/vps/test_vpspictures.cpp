// Fetching the pictures of tables identified in the VPS database, against a
// local server: which rows, the names and extensions of the files, every kind
// of failure skipping its table only, Cancel between tables.

#include "catalogue/cataloguedatabase.h"
#include "catalogue/cataloguesql.h"
#include "support/localhttpserver.h"
#include "support/ludoraprocess.h"
#include "support/testenv.h"
#include "support/testmain.h"
#include "vps/vpsdownload.h"
#include "vps/vpspictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTest>

using namespace ludora;
using ludora::test::LocalHttpServer;
using ludora::test::TestEnvironment;

namespace {

QByteArray pictureBytes(const char* format, QColor colour = Qt::red)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Qt writes no GIF: a 1 x 1 one by hand.
const QByteArray kGif =
    QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");
const QByteArray kSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10"/></svg>)";

qint64 addTable(TestEnvironment& env, const QString& fileName, const QVariant& tableId, const QVariant& image = {})
{
    QVariantMap columns{
        {QStringLiteral("DisplayName"), fileName},
        {QStringLiteral("FileName"), QString(QStringLiteral("/tables/") + fileName + QStringLiteral(".vpx"))},
        {QStringLiteral("VPSGameID"), tableId.isNull() ? QVariant() : QVariant(QStringLiteral("g"))},
        {QStringLiteral("VPSTableID"), tableId}};
    if (image.isValid())
        columns.insert(QStringLiteral("ImageFile"), image);
    return env.insertTable(columns);
}

} // namespace

class TestVpsPictures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void extensionFromTheBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("extension");
        QTest::newRow("png") << pictureBytes("PNG") << "png";
        QTest::newRow("jpeg") << pictureBytes("JPG") << "jpg";
        QTest::newRow("bmp") << pictureBytes("BMP") << "bmp";
        QTest::newRow("gif") << kGif << "gif";
        QTest::newRow("svg is never decoded") << kSvg << "";
        QTest::newRow("html page") << QByteArray("<html><body>Not Found</body></html>") << "";
        QTest::newRow("png header only") << pictureBytes("PNG").left(40) << "";
        QTest::newRow("empty") << QByteArray() << "";
    }
    void extensionFromTheBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, extension);
        QCOMPARE(rasterPictureExtension(bytes), extension);
    }

    // Names after the table file, "(2)", "(3)" for names taken; nothing that
    // exists under a name is replaced, and a dangling symlink is a taken name:
    // the picture stays in the folder.
    void newPictureFiles()
    {
        TestEnvironment env;
        const QString folder = env.path(QStringLiteral("pics"));
        QDir().mkpath(folder);
        const QString outside = env.path(QStringLiteral("outside/Gorgar.jpg"));
        QVERIFY(QFile::link(outside, folder + QStringLiteral("/Gorgar.jpg"))); // dangling: outside/ does not exist
        QString error;
        QCOMPARE(createPictureFile(folder, QStringLiteral("/t/Firepower (Williams 1980).vpx"), QStringLiteral("png"),
                                   "p1", &error),
                 folder + QStringLiteral("/Firepower (Williams 1980).png"));
        env.writeFile(QStringLiteral("pics/Gorgar (2).jpg"), "theirs");
        QCOMPARE(
            createPictureFile(folder, QStringLiteral("C:\\Tables\\Gorgar.vpt"), QStringLiteral("jpg"), "mine", &error),
            folder + QStringLiteral("/Gorgar (3).jpg"));
        QVERIFY(!QFileInfo::exists(env.path(QStringLiteral("outside"))));
        QCOMPARE(QFileInfo(folder + QStringLiteral("/Gorgar.jpg")).symLinkTarget(), outside);
        QFile theirs(folder + QStringLiteral("/Gorgar (2).jpg"));
        QVERIFY(theirs.open(QIODevice::ReadOnly));
        QCOMPARE(theirs.readAll(), QByteArray("theirs"));
        QFile mine(folder + QStringLiteral("/Gorgar (3).jpg"));
        QVERIFY(mine.open(QIODevice::ReadOnly));
        QCOMPARE(mine.readAll(), QByteArray("mine"));
        // A folder nothing may be written in says so, in words.
        if (QFileInfo(QStringLiteral("/sys/kernel")).isDir()) {
            QVERIFY(
                createPictureFile(QStringLiteral("/sys"), QStringLiteral("x.vpx"), QStringLiteral("png"), "p", &error)
                    .isEmpty());
            QVERIFY2(
                error.startsWith(QStringLiteral("nothing can be written in the folder /sys: Ludora may not write")),
                qPrintable(error));
        }
        // No temporary file is left beside them.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 4);
    }

    // Two vps-pictures at once on one catalogue and one folder. The server holds
    // every picture until both runs have asked for it, then lets both go, so the
    // two runs write the same table's picture at the same moment, table after
    // table. In the end every row's picture exists, no two rows share a file,
    // every file in the folder is some row's, and a dangling symlink under a
    // table's name sent nothing outside the folder.
    void twoRunsAtOnceLoseNothing()
    {
        TestEnvironment env;
        LocalHttpServer server;
        constexpr int kRows = 12;
        QString db = QStringLiteral("[{\"id\":\"g\",\"name\":\"Game\",\"tableFiles\":[");
        for (int i = 0; i < kRows; ++i) {
            const QString path = QStringLiteral("/p%1.png").arg(i);
            LocalHttpServer::Reply reply;
            reply.body = pictureBytes("PNG", QColor(i * 20, 0, 0));
            reply.contentType = "image/png";
            reply.holdAfter = 0;
            server.setReply(path, reply);
            db += QStringLiteral("%1{\"id\":\"t%2\",\"imgUrl\":\"%3\"}")
                      .arg(i ? QStringLiteral(",") : QString())
                      .arg(i)
                      .arg(server.url(path).toString());
            env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("T%1").arg(i)},
                             {QStringLiteral("FileName"), QStringLiteral("/tables/T%1.vpx").arg(i)},
                             {QStringLiteral("VPSGameID"), QStringLiteral("g")},
                             {QStringLiteral("VPSTableID"), QStringLiteral("t%1").arg(i)}});
        }
        db += QStringLiteral("]}]");
        env.writeFile(QStringLiteral("vpsdb.json"), db.toUtf8());
        const QString folder = env.path(QStringLiteral("pictures"));
        QDir().mkpath(folder);
        const QString outside = env.path(QStringLiteral("outside/T3.png"));
        QVERIFY(QFile::link(outside, folder + QStringLiteral("/T3.png")));
        env.settings->write(QStringLiteral("LASTPICDIR"), folder);
        env.settings->sync();
        env.db->close();

        QProcess runs[2];
        for (QProcess& p : runs) {
            p.setProgram(QStringLiteral(LUDORA_EXECUTABLE));
            p.setArguments({QStringLiteral("--data-dir"), env.root(), QStringLiteral("vps-pictures")});
            p.setStandardInputFile(QProcess::nullDevice());
            p.start();
            QVERIFY(p.waitForStarted());
        }
        for (int i = 0; i < kRows; ++i) {
            // Both runs wait on the same table's picture: let them both go.
            QTRY_COMPARE_WITH_TIMEOUT(server.heldCount(), 2 * (i + 1), 60000);
            server.release();
        }
        int changed = 0;
        for (QProcess& p : runs) {
            QVERIFY(p.waitForFinished(60000));
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
            changed += p.readAllStandardOutput().trimmed().toInt();
        }
        QCOMPARE(changed, kRows); // each row got its picture from one run or the other

        CatalogueDatabase check;
        QVERIFY(check.open(env.path(QStringLiteral("pinball.mdb"))));
        const auto rows = CatalogueSql::query(check, QStringLiteral("SELECT ImageFile FROM Tables ORDER BY ID"));
        QVERIFY(rows);
        QSet<QString> used;
        for (int r = 0; r < rows->rowCount(); ++r) {
            const QString image = rows->value(r, 0).toString();
            QVERIFY2(QFileInfo(image).isFile() && !QFileInfo(image).isSymLink(), qPrintable(image));
            QCOMPARE(QFileInfo(image).absolutePath(), QFileInfo(folder).absoluteFilePath());
            QVERIFY2(!used.contains(image), qPrintable(image));
            used.insert(image);
        }
        QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        files.removeAll(QStringLiteral("T3.png")); // the symlink, left as it was
        QCOMPARE(files.size(), kRows);
        for (const QString& f : files)
            QVERIFY2(used.contains(QDir(folder).filePath(f)), qPrintable(f));
        QVERIFY(!QFileInfo::exists(env.path(QStringLiteral("outside"))));
    }

    // Only applied rows without a picture, and only where the release gives one.
    void whichRows()
    {
        TestEnvironment env;
        const qint64 wanted = addTable(env, QStringLiteral("Wanted"), QStringLiteral("t1"));
        const qint64 blankImage = addTable(env, QStringLiteral("Blank"), QStringLiteral("t2"), QStringLiteral(" "));
        addTable(env, QStringLiteral("HasPicture"), QStringLiteral("t3"), QStringLiteral("/p/x.png"));
        addTable(env, QStringLiteral("NotApplied"), QVariant());
        addTable(env, QStringLiteral("NoImgUrl"), QStringLiteral("t5"));
        QStringList asked;
        const QList<VpsPictureJob> jobs = vpsPictureJobs(*env.db, [&asked](const QString& game, const QString& table) {
            asked << game + QLatin1Char('/') + table;
            return table == QLatin1String("t5") ? QString() : QStringLiteral("https://example.org/") + table;
        });
        QCOMPARE(asked, (QStringList{QStringLiteral("g/t1"), QStringLiteral("g/t2"), QStringLiteral("g/t5")}));
        QCOMPARE(jobs.size(), 2);
        QCOMPARE(jobs.at(0).id, wanted);
        QCOMPARE(jobs.at(0).imageUrl, QUrl(QStringLiteral("https://example.org/t1")));
        QCOMPARE(jobs.at(1).id, blankImage);
    }

    // Each table on its own: the good ones get their picture, each failure skips
    // its own table and nothing else.
    void fetchesAndSkips()
    {
        TestEnvironment env;
        LocalHttpServer server;
        const QByteArray png = pictureBytes("PNG");
        const QByteArray jpg = pictureBytes("JPG", Qt::blue);
        server.setFile(QStringLiteral("/img/png-named-jpg.jpg"), png, "image/jpeg"); // the bytes decide
        server.setFile(QStringLiteral("/img/b.jpg"), jpg, "image/jpeg");
        server.setFile(QStringLiteral("/img/c.svg"), kSvg, "image/svg+xml");
        server.setFile(QStringLiteral("/img/page.html"), "<html>gone</html>", "text/html");
        server.setFile(QStringLiteral("/img/big.png"), pictureBytes("BMP"), "image/bmp");
        LocalHttpServer::Reply cut;
        cut.body = jpg;
        cut.cutAfter = jpg.size() / 2;
        server.setReply(QStringLiteral("/img/cut.jpg"), cut);
        LocalHttpServer::Reply drip; // a server sending a byte every 20 ms: below the floor set below
        drip.body = jpg;
        drip.dripEveryMs = 20;
        server.setReply(QStringLiteral("/img/drip.jpg"), drip);

        struct Row {
            const char* name;
            QUrl url;
            bool fetched;
        };
        const QList<Row> rows = {
            {"Firepower (Williams 1980)", server.url(QStringLiteral("/img/png-named-jpg.jpg")), true},
            {"Gorgar", server.url(QStringLiteral("/img/b.jpg")), true},
            {"Vector", server.url(QStringLiteral("/img/c.svg")), false},
            {"Html", server.url(QStringLiteral("/img/page.html")), false},
            {"Missing", server.url(QStringLiteral("/img/none.png")), false},
            {"Cut", server.url(QStringLiteral("/img/cut.jpg")), false},
            {"Big", server.url(QStringLiteral("/img/big.png")), false},
            {"Refused", QUrl(QStringLiteral("http://192.0.2.1/x.png")), false},
            {"NotAvailable", QUrl(QStringLiteral("Not Available")), false},
            {"Slow", server.url(QStringLiteral("/img/drip.jpg")), false},
        };
        QList<VpsPictureJob> jobs;
        for (const Row& r : rows) {
            const QString name = QLatin1String(r.name);
            const qint64 id = addTable(env, name, QStringLiteral("t"));
            jobs.append({id, QStringLiteral("/tables/") + name + QStringLiteral(".vpx"), r.url});
        }
        const QString folder = env.path(QStringLiteral("pictures"));
        VpsPictures pictures(*env.db);
        pictures.setMaxBytes(qMax(png.size(), jpg.size()) + 1); // the BMP is larger
        pictures.setTransferFloor({1024, 250});
        QList<int> started;
        connect(&pictures, &VpsPictures::tableStarted, this, [&started](int index, int total, const QString&) {
            QCOMPARE(total, 10);
            started << index;
        });
        const VpsPictures::Result result = pictures.run(jobs, folder);

        QCOMPARE(started, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        QCOMPARE(result.changed, 2);
        QCOMPARE(result.skipped.size(), 8);
        QVERIFY2(result.skipped.last().startsWith(QStringLiteral("/tables/Slow.vpx: "))
                     && result.skipped.last().contains(QStringLiteral("so the download was abandoned")),
                 qPrintable(result.skipped.last()));
        QVERIFY(!result.cancelled);
        QCOMPARE(env.column(jobs.at(0).id, QStringLiteral("ImageFile")).toString(),
                 folder + QStringLiteral("/Firepower (Williams 1980).png"));
        QCOMPARE(env.column(jobs.at(1).id, QStringLiteral("ImageFile")).toString(),
                 folder + QStringLiteral("/Gorgar.jpg"));
        QFile saved(folder + QStringLiteral("/Gorgar.jpg"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), jpg); // stored as fetched, not encoded again
        for (int i = 2; i < rows.size(); ++i)
            QVERIFY2(env.column(jobs.at(i).id, QStringLiteral("ImageFile")).toString().isEmpty(), rows.at(i).name);
        QCOMPARE(QDir(folder).entryList(QDir::Files),
                 (QStringList{QStringLiteral("Firepower (Williams 1980).png"), QStringLiteral("Gorgar.jpg")}));
    }

    // A picture chosen by hand while the fetch ran is not replaced.
    void rowThatGotAPictureMeanwhile()
    {
        TestEnvironment env;
        LocalHttpServer server;
        server.setFile(QStringLiteral("/a.png"), pictureBytes("PNG"), "image/png");
        const qint64 id = addTable(env, QStringLiteral("Table"), QStringLiteral("t"));
        const QList<VpsPictureJob> jobs{
            {id, QStringLiteral("/tables/Table.vpx"), server.url(QStringLiteral("/a.png"))}};
        QVERIFY(CatalogueSql::execute(*env.db, QStringLiteral("UPDATE Tables SET ImageFile = '/mine.png' WHERE ID = ?"),
                                      {id}));
        VpsPictures pictures(*env.db);
        const VpsPictures::Result result = pictures.run(jobs, env.path(QStringLiteral("pictures")));
        QCOMPARE(result.changed, 0);
        QCOMPARE(env.column(id, QStringLiteral("ImageFile")).toString(), QStringLiteral("/mine.png"));
        QCOMPARE(QDir(env.path(QStringLiteral("pictures"))).entryList(QDir::Files), QStringList());
    }

    // Cancel as the second table starts: the first keeps its picture, the rest
    // are left as they were.
    void cancelBetweenTables()
    {
        TestEnvironment env;
        LocalHttpServer server;
        server.setFile(QStringLiteral("/a.png"), pictureBytes("PNG"), "image/png");
        QList<VpsPictureJob> jobs;
        for (int i = 0; i < 3; ++i) {
            const QString name = QStringLiteral("T%1").arg(i);
            jobs.append({addTable(env, name, QStringLiteral("t")),
                         QStringLiteral("/tables/") + name + QStringLiteral(".vpx"),
                         server.url(QStringLiteral("/a.png"))});
        }
        VpsPictures pictures(*env.db);
        connect(&pictures, &VpsPictures::tableStarted, this, [&pictures](int index, int, const QString&) {
            if (index == 1)
                pictures.cancel();
        });
        const VpsPictures::Result result = pictures.run(jobs, env.path(QStringLiteral("pictures")));
        QVERIFY(result.cancelled);
        QCOMPARE(result.changed, 1);
        QCOMPARE(server.hits(QStringLiteral("/a.png")), 1);
        QVERIFY(!env.column(jobs.at(0).id, QStringLiteral("ImageFile")).toString().isEmpty());
        QVERIFY(env.column(jobs.at(1).id, QStringLiteral("ImageFile")).toString().isEmpty());
        QVERIFY(env.column(jobs.at(2).id, QStringLiteral("ImageFile")).toString().isEmpty());
    }

    // Cancel in the middle of a transfer the server holds.
    void cancelDuringATransfer()
    {
        TestEnvironment env;
        LocalHttpServer server;
        LocalHttpServer::Reply held;
        held.body = pictureBytes("PNG");
        held.holdAfter = 10;
        server.setReply(QStringLiteral("/held.png"), held);
        const qint64 id = addTable(env, QStringLiteral("Held"), QStringLiteral("t"));
        VpsPictures pictures(*env.db);
        pictures.start({{id, QStringLiteral("/tables/Held.vpx"), server.url(QStringLiteral("/held.png"))}},
                       env.path(QStringLiteral("pictures")));
        QTRY_VERIFY_WITH_TIMEOUT(server.heldCount() == 1, 30000);
        pictures.cancel();
        QTRY_VERIFY_WITH_TIMEOUT(!pictures.isRunning(), 30000);
        server.release();
        QVERIFY(pictures.result().cancelled);
        QCOMPARE(pictures.result().changed, 0);
        QVERIFY(env.column(id, QStringLiteral("ImageFile")).toString().isEmpty());
    }

    // The command: the release's imgUrl from the VPS database, the pictures
    // folder from LASTPICDIR, the number of rows changed.
    void command()
    {
        TestEnvironment env;
        LocalHttpServer server;
        server.setFile(QStringLiteral("/fp.png"), pictureBytes("PNG"), "image/png");
        const QString db =
            QStringLiteral("[{\"id\":\"g1\",\"name\":\"Firepower\",\"manufacturer\":\"Williams\",\"year\":1980,"
                           "\"tableFiles\":[{\"id\":\"t1\",\"authors\":[\"JP\"],\"version\":\"1.0\","
                           "\"tableFormat\":\"VPX\",\"imgUrl\":\"%1\"},{\"id\":\"t2\",\"authors\":[\"Other\"],"
                           "\"tableFormat\":\"VPX\",\"imgUrl\":\"https://example.invalid/never.png\"}]}]")
                .arg(server.url(QStringLiteral("/fp.png")).toString());
        env.writeFile(QStringLiteral("vpsdb.json"), db.toUtf8());
        const qint64 applied = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Firepower")},
                                                {QStringLiteral("FileName"), QStringLiteral("/t/Firepower JP.vpx")},
                                                {QStringLiteral("VPSGameID"), QStringLiteral("g1")},
                                                {QStringLiteral("VPSTableID"), QStringLiteral("t1")}});
        const qint64 hasPicture = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Firepower")},
                                                   {QStringLiteral("FileName"), QStringLiteral("/t/Other.vpx")},
                                                   {QStringLiteral("ImageFile"), QStringLiteral("/p/mine.png")},
                                                   {QStringLiteral("VPSGameID"), QStringLiteral("g1")},
                                                   {QStringLiteral("VPSTableID"), QStringLiteral("t2")}});
        const QString folder = env.path(QStringLiteral("my pictures"));
        env.settings->write(QStringLiteral("LASTPICDIR"), folder);
        env.settings->sync();

        const test::LudoraRun run = test::runLudora(env, {QStringLiteral("vps-pictures")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(run.out.trimmed(), QStringLiteral("1"));
        QCOMPARE(env.column(applied, QStringLiteral("ImageFile")).toString(),
                 folder + QStringLiteral("/Firepower JP.png"));
        QCOMPARE(env.column(hasPicture, QStringLiteral("ImageFile")).toString(), QStringLiteral("/p/mine.png"));
        QCOMPARE(server.hits(QStringLiteral("/fp.png")), 1);
    }
};

LUDORA_TEST_MAIN(TestVpsPictures)
#include "test_vpspictures.moc"
