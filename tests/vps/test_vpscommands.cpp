#include "core/usersettings.h"
#include "support/ludoraprocess.h"
#include "support/testenv.h"
#include "support/testmain.h"
#ifndef Q_MOC_RUN // moc needs only the classes of this file
#include "test_vpsfixture.h"
#endif

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace ludora;
using namespace ludora::test;

namespace {

QStringList keysOf(const QJsonObject& o)
{
    QStringList k = o.keys();
    k.sort();
    return k;
}

// A catalogue with a sure row, a likely one, an ambiguous one and one the
// database does not know.
struct Catalogue {
    TestEnvironment env;
    qint64 sure = 0, likely = 0, ambiguous = 0, unknown = 0;

    Catalogue()
    {
        env.writeFile(QStringLiteral("vpsdb.json"), vpsFixtureJson());
        unknown = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Medieval Madness")},
                                   {QStringLiteral("FileName"), QStringLiteral("/t/Medieval Madness.vpx")}});
        sure = env.insertTable(
            {{QStringLiteral("DisplayName"), QStringLiteral("Star Trek (Bally 1979) Rothbauerw 2.1.1")},
             {QStringLiteral("FileName"), QStringLiteral("/t/Star Trek (Bally 1979) Rothbauerw 2.1.1.vpx")},
             {QStringLiteral("Author"), QStringLiteral("Me")}});
        likely = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("El Dorado")},
                                  {QStringLiteral("FileName"), QStringLiteral("/t/El Dorado.vpx")}});
        ambiguous = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Star Trek")},
                                     {QStringLiteral("FileName"), QStringLiteral("/t/Star Trek.vpx")}});
        env.db->close();
    }
};

} // namespace

class TestVpsCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void identifyPrintsOneObjectPerRowInIdOrder()
    {
        Catalogue c;
        const LudoraRun r = runLudora(c.env, {QStringLiteral("identify"), QStringLiteral("--json")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QJsonArray rows = QJsonDocument::fromJson(r.out.toUtf8()).array();
        QCOMPARE(rows.size(), 4);
        // Written row by row, the bytes are those of the whole array's document.
        QCOMPARE(r.out.toUtf8(), QJsonDocument(rows).toJson(QJsonDocument::Indented));
        const QStringList keys = {
            QStringLiteral("ID"),          QStringLiteral("authors"),  QStringLiteral("candidates"),
            QStringLiteral("gameId"),      QStringLiteral("gameName"), QStringLiteral("score"),
            QStringLiteral("tableFileId"), QStringLiteral("verdict"),  QStringLiteral("version")};
        qint64 previous = 0;
        for (const QJsonValue& v : rows) {
            const QJsonObject o = v.toObject();
            QCOMPARE(keysOf(o), keys);
            QVERIFY(o[QStringLiteral("ID")].isDouble());
            QVERIFY(qint64(o[QStringLiteral("ID")].toDouble()) > previous);
            previous = qint64(o[QStringLiteral("ID")].toDouble());
            QVERIFY(o[QStringLiteral("score")].toDouble() >= 0 && o[QStringLiteral("score")].toDouble() <= 1);
            QVERIFY(o[QStringLiteral("candidates")].toArray().size() <= 5);
            for (const QJsonValue& cv : o[QStringLiteral("candidates")].toArray())
                QCOMPARE(
                    keysOf(cv.toObject()),
                    (QStringList{QStringLiteral("gameId"), QStringLiteral("score"), QStringLiteral("tableFileId")}));
        }
        const QJsonObject unknown = rows[0].toObject();
        QCOMPARE(unknown[QStringLiteral("verdict")].toString(), QStringLiteral("none"));
        QVERIFY(unknown[QStringLiteral("gameId")].isNull() && unknown[QStringLiteral("tableFileId")].isNull());
        const QJsonObject sure = rows[1].toObject();
        QCOMPARE(sure[QStringLiteral("verdict")].toString(), QStringLiteral("sure"));
        QCOMPARE(sure[QStringLiteral("gameId")].toString(), QStringLiteral("st79"));
        QCOMPARE(sure[QStringLiteral("tableFileId")].toString(), QStringLiteral("st79a"));
        // The game's name and the release's authors and version, beside the ids.
        QCOMPARE(sure[QStringLiteral("gameName")].toString(), QStringLiteral("Star Trek"));
        QCOMPARE(sure[QStringLiteral("authors")].toArray(), QJsonArray{QStringLiteral("Rothbauerw")});
        QCOMPARE(sure[QStringLiteral("version")].toString(), QStringLiteral("2.1.1"));
        QVERIFY(unknown[QStringLiteral("gameName")].isNull() && unknown[QStringLiteral("authors")].isNull()
                && unknown[QStringLiteral("version")].isNull());
        QCOMPARE(sure[QStringLiteral("candidates")].toArray().first().toObject()[QStringLiteral("gameId")].toString(),
                 QStringLiteral("st79"));
        QCOMPARE(rows[2].toObject()[QStringLiteral("verdict")].toString(), QStringLiteral("likely"));
        const QJsonObject ambiguous = rows[3].toObject();
        QCOMPARE(ambiguous[QStringLiteral("verdict")].toString(), QStringLiteral("ambiguous"));
        QVERIFY(ambiguous[QStringLiteral("candidates")].toArray().size() >= 3);

        const LudoraRun text = runLudora(c.env, {QStringLiteral("identify")});
        QCOMPARE(text.exitCode, 0);
        const QStringList lines = text.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        QVERIFY2(lines[1].contains(QRegularExpression(
                     QStringLiteral("^%1\\s+sure\\s+\\d\\.\\d\\d\\s+Star Trek \\(Bally 1979\\)$").arg(c.sure))),
                 qPrintable(lines[1]));
        QVERIFY2(lines[0].startsWith(QString::number(c.unknown) + QStringLiteral("  none")), qPrintable(lines[0]));
    }

    // The columns after the ID stay put whatever its number of digits: IDs
    // 1 to 12 (and one in the millions) are right-aligned to the widest.
    void identifyColumnsLineUpAtLongerIds()
    {
        TestEnvironment env;
        env.writeFile(QStringLiteral("vpsdb.json"), vpsFixtureJson());
        for (int i = 0; i < 12; ++i)
            env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Star Trek (Bally 1979)")},
                             {QStringLiteral("FileName"), QStringLiteral("/t/Star Trek %1.vpx").arg(i)}});
        env.insertTable({{QStringLiteral("ID"), 1234567},
                         {QStringLiteral("DisplayName"), QStringLiteral("Medieval Madness")},
                         {QStringLiteral("FileName"), QStringLiteral("/t/Medieval Madness.vpx")}});
        env.db->close();
        const LudoraRun r = runLudora(env, {QStringLiteral("identify")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 13);
        const QRegularExpression line(QStringLiteral("^ *(\\d+)  (\\w+) +  (\\d\\.\\d\\d)  "));
        qsizetype verdictAt = -1, scoreAt = -1;
        for (const QString& l : lines) {
            const QRegularExpressionMatch m = line.match(l);
            QVERIFY2(m.hasMatch(), qPrintable(l));
            if (verdictAt < 0) {
                verdictAt = m.capturedStart(2);
                scoreAt = m.capturedStart(3);
            }
            QCOMPARE(m.capturedStart(2), verdictAt);
            QCOMPARE(m.capturedStart(3), scoreAt);
        }
        QCOMPARE(verdictAt, qsizetype(9)); // seven digits and two blanks
        QVERIFY(lines.last().startsWith(QStringLiteral("1234567  ")));
        QVERIFY(lines.first().startsWith(QStringLiteral("      1  ")));
    }

    void applyWritesTheSureRowsAfterAsking()
    {
        Catalogue c;
        // No terminal and no --yes: nothing is confirmed, nothing written.
        const LudoraRun refused = runLudora(c.env, {QStringLiteral("identify"), QStringLiteral("--apply")});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("not confirmed")), qPrintable(refused.err));
        const LudoraRun listed = runLudora(c.env, {QStringLiteral("vps-updates")});
        QCOMPARE(listed.exitCode, 0);
        QVERIFY(listed.out.isEmpty());

        const LudoraRun applied =
            runLudora(c.env, {QStringLiteral("identify"), QStringLiteral("--apply"), QStringLiteral("--yes")});
        QVERIFY2(applied.exitCode == 0, qPrintable(applied.err));
        QCOMPARE(applied.out, QStringLiteral("1\n"));
        QVERIFY(c.env.db->open(c.env.path(QStringLiteral("pinball.mdb"))));
        QCOMPARE(c.env.column(c.sure, QStringLiteral("VPSGameID")).toString(), QStringLiteral("st79"));
        QCOMPARE(c.env.column(c.sure, QStringLiteral("VPSTableID")).toString(), QStringLiteral("st79a"));
        QCOMPARE(c.env.column(c.sure, QStringLiteral("Company")).toString(), QStringLiteral("Bally"));
        QCOMPARE(c.env.column(c.sure, QStringLiteral("Author")).toString(), QStringLiteral("Me")); // not empty: kept
        QVERIFY(c.env.column(c.likely, QStringLiteral("VPSGameID")).isNull());
        c.env.db->close();

        const LudoraRun withLikely =
            runLudora(c.env,
                      {QStringLiteral("identify"), QStringLiteral("--apply"), QStringLiteral("--likely"),
                       QStringLiteral("--overwrite"), QStringLiteral("--yes")});
        QVERIFY2(withLikely.exitCode == 0, qPrintable(withLikely.err));
        QCOMPARE(withLikely.out, QStringLiteral("2\n")); // the sure row again (its Author now), the likely one
        QVERIFY(c.env.db->open(c.env.path(QStringLiteral("pinball.mdb"))));
        QCOMPARE(c.env.column(c.sure, QStringLiteral("Author")).toString(), QStringLiteral("Rothbauerw"));
        QCOMPARE(c.env.column(c.likely, QStringLiteral("VPSGameID")).toString(), QStringLiteral("eldg"));
        QVERIFY(c.env.column(c.ambiguous, QStringLiteral("VPSGameID")).isNull());
        QVERIFY(c.env.column(c.unknown, QStringLiteral("VPSGameID")).isNull());
        c.env.db->close();

        // Neither row has a file date, and neither release a later one by its authors.
        const LudoraRun updates = runLudora(c.env, {QStringLiteral("vps-updates"), QStringLiteral("--json")});
        QCOMPARE(updates.exitCode, 0);
        QCOMPARE(QJsonDocument::fromJson(updates.out.toUtf8()).array().size(), 0);
    }

    void findsTheDatabaseWhereTheSettingSays()
    {
        Catalogue c;
        const QString elsewhere = c.env.writeFile(QStringLiteral("elsewhere/db.json"), vpsFixtureJson());
        QFile::remove(c.env.path(QStringLiteral("vpsdb.json")));
        const LudoraRun missing = runLudora(c.env, {QStringLiteral("identify")});
        QCOMPARE(missing.exitCode, 1);
        QVERIFY2(missing.err.contains(QStringLiteral("there is no VPS database at ")), qPrintable(missing.err));

        QCOMPARE(runLudora(c.env, {QStringLiteral("identify"), QStringLiteral("--vpsdb"), elsewhere}).exitCode, 0);
        c.env.settings->write(SettingKeys::VpsDb, elsewhere);
        c.env.settings->sync();
        QCOMPARE(vpsDatabasePath(*c.env.settings, c.env.root()), elsewhere);
        const LudoraRun viaSetting = runLudora(c.env, {QStringLiteral("identify"), QStringLiteral("--json")});
        QVERIFY2(viaSetting.exitCode == 0, qPrintable(viaSetting.err));
        QCOMPARE(QJsonDocument::fromJson(viaSetting.out.toUtf8()).array().size(), 4);
    }

    void refusesABrokenDatabaseAndBadUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("broken database") << QStringList{QStringLiteral("identify"), QStringLiteral("--apply"),
                                                        QStringLiteral("--yes"), QStringLiteral("--vpsdb"),
                                                        QStringLiteral("BROKEN")}
                                         << 1 << QStringLiteral("is not a VPS database");
        QTest::newRow("--likely without --apply")
            << QStringList{QStringLiteral("identify"), QStringLiteral("--likely")} << 2 << QStringLiteral("usage:");
        QTest::newRow("--json with --apply")
            << QStringList{QStringLiteral("identify"), QStringLiteral("--json"), QStringLiteral("--apply")} << 2
            << QStringLiteral("usage:");
        QTest::newRow("a stray argument")
            << QStringList{QStringLiteral("identify"), QStringLiteral("extra")} << 2 << QStringLiteral("usage:");
        QTest::newRow("--vpsdb without a file") << QStringList{QStringLiteral("identify"), QStringLiteral("--vpsdb")}
                                                << 2 << QStringLiteral("needs a value");
        QTest::newRow("updates with an argument")
            << QStringList{QStringLiteral("vps-updates"), QStringLiteral("x")} << 2 << QStringLiteral("usage:");
    }

    void refusesABrokenDatabaseAndBadUsage()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, errorPart);
        Catalogue c;
        const QString broken = c.env.writeFile(QStringLiteral("broken.json"), vpsFixtureJson().left(500));
        args.replaceInStrings(QStringLiteral("BROKEN"), broken);
        const LudoraRun r = runLudora(c.env, args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(errorPart), qPrintable(r.err));
        QVERIFY(c.env.db->open(c.env.path(QStringLiteral("pinball.mdb"))));
        QVERIFY(c.env.column(c.sure, QStringLiteral("VPSGameID")).isNull());
    }

    // The VPS ids are columns of the catalogue, but listings keep the nineteen.
    void listingsKeepTheirNineteenColumns()
    {
        Catalogue c;
        QCOMPARE(
            runLudora(c.env, {QStringLiteral("identify"), QStringLiteral("--apply"), QStringLiteral("--yes")}).exitCode,
            0);
        const LudoraRun r = runLudora(c.env, {QStringLiteral("list"), QStringLiteral("--json")});
        QCOMPARE(r.exitCode, 0);
        const QJsonArray rows = QJsonDocument::fromJson(r.out.toUtf8()).array();
        QCOMPARE(rows.size(), 4);
        // Written row by row, the bytes are those of the whole array's document.
        QCOMPARE(r.out.toUtf8(), QJsonDocument(rows).toJson(QJsonDocument::Indented));
        const QJsonObject first = rows.first().toObject();
        QCOMPARE(first.size(), 19);
        QVERIFY(!first.contains(QStringLiteral("VPSGameID")) && !first.contains(QStringLiteral("VPSTableID")));
        QVERIFY(first.contains(QStringLiteral("CRC")) && first.contains(QStringLiteral("DisplayName")));
    }
};

LUDORA_TEST_MAIN(TestVpsCommands)
#include "test_vpscommands.moc"
