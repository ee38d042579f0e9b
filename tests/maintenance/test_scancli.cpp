#include "catalogue/catalogdates.h"
#include "catalogue/cataloguesql.h"
#include "support/tablefilewriter.h"
#include "support/testenv.h"
#include "support/ludoraprocess.h"
#include "support/testmain.h"
#include "maintenance/clscrc.h"
#include "test_crcsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace ludora;
using namespace ludora::test;

namespace { } // namespace

class TestScanCli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void crcPrintsEachFile()
    {
        test::TestEnvironment env;
        const QString digits = env.writeFile(QStringLiteral("digits.txt"), "123456789");
        const QString empty = env.writeFile(QStringLiteral("empty.vpt"), "");
        const LudoraRun r = runLudora(env, {QStringLiteral("crc"), digits, empty});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QStringLiteral("CBF43926  %1\n0  %2\n").arg(digits, empty));

        const LudoraRun missing = runLudora(env, {QStringLiteral("crc"), env.path(QStringLiteral("nothing")), digits});
        QCOMPARE(missing.exitCode, 1);
        QCOMPARE(missing.out, QStringLiteral("CBF43926  %1\n").arg(digits));
        QVERIFY(missing.err.contains(QStringLiteral("file not found")));
        QCOMPARE(runLudora(env, {QStringLiteral("crc")}).exitCode, 2);
    }

    // As under `taskset -c 0`: a large file in memory, checksummed on one CPU,
    // prints the CRC text of its bytes.
    void crcOnOneCpu()
    {
        test::TestEnvironment env;
        QByteArray bytes(20 << 20, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 131) ^ (i >> 11));
        const QString big = env.writeFile(QStringLiteral("big.vpt"), bytes);
        clsCRC crc;
        const QString expected = CatalogueCrcText(CrcFileResult::ofValue(crc.CalculateBytes(bytes)));
        test::OneCpuOnly oneCpu; // the started program inherits it
        if (!oneCpu.ok())
            QSKIP("this process may not change its CPU affinity");
        const LudoraRun r = runLudora(env, {QStringLiteral("crc"), big});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QStringLiteral("%1  %2\n").arg(expected, big));
    }

    void scanAddsExactlyTheNewTables()
    {
        test::TestEnvironment env;
        const QString known = env.writeFile(QStringLiteral("tree/known.vpt"), "old");
        env.insertTable(
            {{QStringLiteral("DisplayName"), QStringLiteral("Known")}, {QStringLiteral("FileName"), known}});
        const QString a = env.writeFile(QStringLiteral("tree/Bob's Table.vpt"), "123456789");
        const QString b = env.writeFile(QStringLiteral("tree/x/y/Deep.VPT"), "table 110");
        env.writeFile(QStringLiteral("tree/x/.hidden/h.vpt"), "h");
        env.writeFile(QStringLiteral("tree/x/Recycler/r.vpt"), "r");
        env.writeFile(QStringLiteral("tree/x/new.vpx"), "v");
        env.writeFile(QStringLiteral("tree/x/notes.txt"), "n");

        const QDate before = QDate::currentDate();
        const LudoraRun r = runLudora(env, {QStringLiteral("scan"), env.path(QStringLiteral("tree"))});
        const QDate after = QDate::currentDate();
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QStringLiteral("2\n"));
        QVERIFY(r.err.contains(QStringLiteral("New Tables Found and added to your database: 2")));
        // The .vpx file left out is counted in the last lines, with how to take it.
        QVERIFY2(r.err.trimmed().endsWith(QStringLiteral("1 .vpx file was passed over: add --vpx to take them in "
                                                         "this scan, or turn on Options > Scan .vpx Files Too")),
                 qPrintable(r.err));

        const auto rows = CatalogueSql::query(
            *env.db,
            QStringLiteral(
                "SELECT DisplayName, FileName, CRC, FileDate, DateAdded FROM Tables WHERE ID > 1 ORDER BY ID"));
        QCOMPARE(rows->rowCount(), 2);
        QCOMPARE(rows->value(0, 0).toString(), QStringLiteral("Bob's Table"));
        QCOMPARE(rows->value(0, 1).toString(), a);
        QCOMPARE(rows->value(0, 2).toString(), QStringLiteral("CBF43926"));
        QCOMPARE(rows->value(1, 1).toString(), b);
        QCOMPARE(rows->value(1, 2).toString(), QStringLiteral("D55B05"));
        for (int i = 0; i < 2; ++i) {
            const QString path = rows->value(i, 1).toString();
            QCOMPARE(rows->value(i, 3).toString(), toCatalogueDate(QFileInfo(path).lastModified()));
            const QDate added = fromCatalogueDate(rows->value(i, 4))->date();
            QVERIFY(added == before || added == after);
        }

        // The second run adds nothing.
        const LudoraRun again = runLudora(env, {QStringLiteral("scan"), env.path(QStringLiteral("tree"))});
        QCOMPARE(again.exitCode, 0);
        QCOMPARE(again.out, QStringLiteral("0\n"));
        QCOMPARE(env.rowCount(), 3);

        // --vpx takes the .vpx table too, for this run only.
        const LudoraRun vpx =
            runLudora(env, {QStringLiteral("scan"), env.path(QStringLiteral("tree")), QStringLiteral("--vpx")});
        QCOMPARE(vpx.out, QStringLiteral("1\n"));
        QCOMPARE(env.rowCount(), 4);
        QVERIFY(!vpx.err.contains(QStringLiteral("passed over")));

        QCOMPARE(runLudora(env, {QStringLiteral("scan"), env.path(QStringLiteral("no such"))}).exitCode, 1);
    }

    // The scan reads the TableInfo of the tables it added and leaves older rows as
    // the user corrected them; update-from-vpt still reads the whole catalogue.
    void scanReadsOnlyTheTablesItAdded()
    {
        test::TestEnvironment env;
        const QString old = env.path(QStringLiteral("tree/old.vpt"));
        QVERIFY(TableFileWriter()
                    .info(QStringLiteral("TableName"), QStringLiteral("Name in the old file"))
                    .info(QStringLiteral("TableVersion"), QStringLiteral("1.0"))
                    .write(old));
        const qint64 oldId = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("Corrected by the user")},
                                              {QStringLiteral("Version"), QStringLiteral("2.1 (fixed)")},
                                              {QStringLiteral("FileName"), old}});
        // An older row elsewhere, outside the folder scanned.
        const QString elsewhere = env.path(QStringLiteral("other/elsewhere.vpt"));
        QVERIFY(
            TableFileWriter().info(QStringLiteral("TableName"), QStringLiteral("Name in that file")).write(elsewhere));
        const qint64 elsewhereId = env.insertTable(
            {{QStringLiteral("DisplayName"), QStringLiteral("Mine")}, {QStringLiteral("FileName"), elsewhere}});
        const QString fresh = env.path(QStringLiteral("tree/x/new.vpt"));
        QVERIFY(TableFileWriter()
                    .info(QStringLiteral("TableName"), QStringLiteral("Name in the new file"))
                    .info(QStringLiteral("TableVersion"), QStringLiteral("3.0"))
                    .write(fresh));

        const LudoraRun r = runLudora(env, {QStringLiteral("scan"), env.path(QStringLiteral("tree"))});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QStringLiteral("1\n"));
        QCOMPARE(env.column(oldId, QStringLiteral("DisplayName")).toString(), QStringLiteral("Corrected by the user"));
        QCOMPARE(env.column(oldId, QStringLiteral("Version")).toString(), QStringLiteral("2.1 (fixed)"));
        QCOMPARE(env.column(elsewhereId, QStringLiteral("DisplayName")).toString(), QStringLiteral("Mine"));
        const auto added = CatalogueSql::query(
            *env.db, QStringLiteral("SELECT DisplayName, Version FROM Tables WHERE FileName = ?"), {fresh});
        QCOMPARE(added->value(0, 0).toString(), QStringLiteral("Name in the new file"));
        QCOMPARE(added->value(0, 1).toString(), QStringLiteral("3.0"));

        // The user's own command still reads every table file.
        const LudoraRun all = runLudora(env, {QStringLiteral("update-from-vpt")});
        QCOMPARE(all.exitCode, 0);
        QCOMPARE(all.out, QStringLiteral("2\n"));
        QCOMPARE(env.column(oldId, QStringLiteral("DisplayName")).toString(), QStringLiteral("Name in the old file"));
        QCOMPARE(env.column(elsewhereId, QStringLiteral("DisplayName")).toString(),
                 QStringLiteral("Name in that file"));
    }

    // A row without a file name is passed over; the rows after it get their CRC.
    void updateCrcsPassesOverARowWithoutAFileName()
    {
        test::TestEnvironment env;
        env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("A no file")},
                         {QStringLiteral("CRC"), QStringLiteral("old")}});
        const qint64 b =
            env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("B")},
                             {QStringLiteral("FileName"), env.writeFile(QStringLiteral("b.vpt"), "123456789")},
                             {QStringLiteral("CRC"), QStringLiteral("old")}});
        const LudoraRun r = runLudora(env, {QStringLiteral("--yes"), QStringLiteral("update-crcs")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QStringLiteral("1\n"));
        QVERIFY2(!r.err.contains(QLatin1String("Invalid use of Null")), qPrintable(r.err));
        QCOMPARE(env.column(b, QStringLiteral("CRC")).toString(), QStringLiteral("CBF43926"));
    }

    void updateCrcsAsksUnlessYes()
    {
        test::TestEnvironment env;
        const QString t = env.writeFile(QStringLiteral("t.vpt"), "123456789");
        const qint64 id = env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("T")},
                                           {QStringLiteral("FileName"), t},
                                           {QStringLiteral("CRC"), QStringLiteral("old")}});
        // No terminal and no --yes: not confirmed, nothing changes.
        const LudoraRun no = runLudora(env, {QStringLiteral("update-crcs")});
        QCOMPARE(no.exitCode, 1);
        QCOMPARE(env.column(id, QStringLiteral("CRC")).toString(), QStringLiteral("old"));

        const LudoraRun yes = runLudora(env, {QStringLiteral("--yes"), QStringLiteral("update-crcs")});
        QCOMPARE(yes.exitCode, 0);
        QCOMPARE(yes.out, QStringLiteral("1\n"));
        QCOMPARE(env.column(id, QStringLiteral("CRC")).toString(), QStringLiteral("CBF43926"));
    }
};

LUDORA_TEST_MAIN(TestScanCli)
#include "test_scancli.moc"
