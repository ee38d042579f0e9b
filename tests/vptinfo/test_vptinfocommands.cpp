#include "core/cli.h"
#include "support/tablefilewriter.h"
#include "support/testenv.h"
#include "support/testmain.h"
#include "vptinfo/vptinfocommands.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace ludora;
using namespace ludora::test;

namespace {

struct Run {
    int code = -1;
    QString out;
    QString err;
};

Run run(AppContext& ctx, const QString& command, const QStringList& args)
{
    CliRegistry registry;
    registerVptinfoCommands(registry);
    Run r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    CliContext cli{ctx, args, out, err, false, false};
    const CliCommand* c = registry.find(command);
    if (!c)
        return r;
    r.code = c->run(cli);
    out.flush();
    err.flush();
    return r;
}

TableFileWriter eightBall()
{
    TableFileWriter w = TableFileWriter::typicalTable();
    w.info(QStringLiteral("TableName"), QStringLiteral("Eight Ball Deluxe"))
        .info(QStringLiteral("AuthorName"), QStringLiteral("Bally"))
        .infoBytes(QStringLiteral("TableBlurb"), {})
        .info(QStringLiteral("TableRules"), QStringLiteral("Sink the 8 ball.\r\nThen the rest."))
        .info(QStringLiteral("CompanyName"), QStringLiteral("Bally"))
        .info(QStringLiteral("TableSaveRev"), QStringLiteral("162"))
        .screenshot(pictureFile("PNG", QSize(64, 48), Qt::darkGreen));
    return w;
}

} // namespace

class TestVptinfoCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void infoPrintsEveryStream()
    {
        TestEnvironment env;
        const QString file = env.path(QStringLiteral("eight.vpt"));
        QVERIFY(eightBall().write(file));
        const Run r = run(env.ctx, QStringLiteral("info"), {file});
        QCOMPARE(r.code, 0);
        const QString png = QString::number(pictureFile("PNG", QSize(64, 48), Qt::darkGreen).size());
        QCOMPARE(r.out,
                 QStringLiteral("File: ") + file
                     + QStringLiteral("\n"
                                      "TableName: Eight Ball Deluxe\n"
                                      "AuthorName: Bally\n"
                                      "TableBlurb: \n"
                                      "TableRules:\n"
                                      "    Sink the 8 ball.\n"
                                      "    Then the rest.\n"
                                      "Custom streams:\n"
                                      "    CompanyName: Bally\n"
                                      "    TableSaveRev: 162\n"
                                      "Screenshot: png, 64 x 48, ")
                     + png + QStringLiteral(" bytes\n"));
        QVERIFY(r.err.isEmpty());
    }

    void infoAsJson()
    {
        TestEnvironment env;
        const QString file = env.path(QStringLiteral("eight.vpt"));
        QVERIFY(eightBall().write(file));
        const Run r = run(env.ctx, QStringLiteral("info"), {file, QStringLiteral("--json")});
        QCOMPARE(r.code, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(o.keys(),
                 (QStringList{QStringLiteral("AuthorName"), QStringLiteral("TableBlurb"), QStringLiteral("TableName"),
                              QStringLiteral("TableRules"), QStringLiteral("custom"), QStringLiteral("screenshot")}));
        QCOMPARE(o[QStringLiteral("TableName")].toString(), QStringLiteral("Eight Ball Deluxe"));
        QCOMPARE(o[QStringLiteral("TableBlurb")].toString(), QString());
        QCOMPARE(o[QStringLiteral("TableRules")].toString(), QStringLiteral("Sink the 8 ball.\r\nThen the rest."));
        const QJsonObject custom = o[QStringLiteral("custom")].toObject();
        QCOMPARE(custom.size(), 2);
        QCOMPARE(custom[QStringLiteral("TableSaveRev")].toString(), QStringLiteral("162"));
        const QJsonObject shot = o[QStringLiteral("screenshot")].toObject();
        QCOMPARE(shot[QStringLiteral("format")].toString(), QStringLiteral("png"));
        QCOMPARE(shot[QStringLiteral("width")].toInt(), 64);
        QCOMPARE(shot[QStringLiteral("height")].toInt(), 48);
        QCOMPARE(shot[QStringLiteral("bytes")].toInt(), int(pictureFile("PNG", QSize(64, 48), Qt::darkGreen).size()));

        // No screenshot, or one that is no picture.
        QVERIFY(TableFileWriter().info(QStringLiteral("TableName"), QStringLiteral("x")).write(file));
        const QJsonObject none =
            QJsonDocument::fromJson(run(env.ctx, QStringLiteral("info"), {QStringLiteral("--json"), file}).out.toUtf8())
                .object();
        QVERIFY(none[QStringLiteral("screenshot")].isNull());
        QVERIFY(none[QStringLiteral("custom")].toObject().isEmpty());
        QVERIFY(TableFileWriter().screenshot("garbage").write(file));
        const QJsonObject bad =
            QJsonDocument::fromJson(run(env.ctx, QStringLiteral("info"), {QStringLiteral("--json"), file}).out.toUtf8())
                .object();
        QVERIFY(bad[QStringLiteral("screenshot")].toObject()[QStringLiteral("format")].isNull());
        QCOMPARE(bad[QStringLiteral("screenshot")].toObject()[QStringLiteral("bytes")].toInt(), 7);
    }

    void infoRefusesWhatIsNoTable_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QStringList{QStringLiteral("missing.vpt")} << 1 << "cannot find";
        QTest::newRow("plain text") << QStringList{QStringLiteral("notes.txt")} << 1 << "not a compound file";
        QTest::newRow("no TableInfo") << QStringList{QStringLiteral("old.vpt")} << 1
                                      << "There is no table Information for this table";
        QTest::newRow("no file") << QStringList{} << 2 << "usage";
        QTest::newRow("two files") << QStringList{QStringLiteral("old.vpt"), QStringLiteral("old.vpt")} << 2 << "usage";
    }
    void infoRefusesWhatIsNoTable()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        TestEnvironment env;
        env.writeFile(QStringLiteral("notes.txt"), "notes");
        TableFileWriter::typicalTable().write(env.path(QStringLiteral("old.vpt")));
        for (QString& a : args)
            a = env.path(a);
        const Run r = run(env.ctx, QStringLiteral("info"), args);
        QCOMPARE(r.code, code);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }

    void updateFromVptPrintsTheRowsChanged()
    {
        TestEnvironment env;
        const QString file = env.path(QStringLiteral("eight.vpt"));
        QVERIFY(eightBall().write(file));
        env.insertTable(
            {{QStringLiteral("DisplayName"), QStringLiteral("8 Ball")}, {QStringLiteral("FileName"), file}});
        env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Gone")},
                         {QStringLiteral("FileName"), env.path(QStringLiteral("gone.vpt"))}});
        Run r = run(env.ctx, QStringLiteral("update-from-vpt"), {});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QStringLiteral("1\n"));
        QVERIFY(r.err.contains(QLatin1String("2 of 2")));
        r = run(env.ctx, QStringLiteral("update-from-vpt"), {});
        QCOMPARE(r.out, QStringLiteral("0\n"));
        QCOMPARE(run(env.ctx, QStringLiteral("update-from-vpt"), {QStringLiteral("extra")}).code, 2);
    }

    // The commands as scripts meet them: through the program itself.
    void theProgramRunsThem()
    {
        TestEnvironment env;
        const QString file = env.path(QStringLiteral("eight.vpt"));
        QVERIFY(eightBall().write(file));
        env.insertTable({{QStringLiteral("FileName"), file}});
        env.db->close();

        QProcess info;
        info.start(QStringLiteral(LUDORA_EXECUTABLE), {QStringLiteral("info"), file, QStringLiteral("--json")});
        QVERIFY(info.waitForFinished(30000));
        QCOMPARE(info.exitCode(), 0);
        const QJsonObject o = QJsonDocument::fromJson(info.readAllStandardOutput()).object();
        QCOMPARE(o[QStringLiteral("TableName")].toString(), QStringLiteral("Eight Ball Deluxe"));

        QProcess update;
        update.start(QStringLiteral(LUDORA_EXECUTABLE),
                     {QStringLiteral("--data-dir"), env.root(), QStringLiteral("update-from-vpt")});
        QVERIFY(update.waitForFinished(30000));
        QCOMPARE(update.exitCode(), 0);
        QCOMPARE(update.readAllStandardOutput(), QByteArray("1\n"));
    }
};

LUDORA_TEST_MAIN(TestVptinfoCommands)
#include "test_vptinfocommands.moc"
