#include "support/tablefilewriter.h"
#include "catalogue/cataloguesql.h"
#include "support/testenv.h"
#include "support/testmain.h"
#include "vptinfo/bulkupdate.h"
#include "vptinfo/storagetools.h"
#include "vptinfo/tableinforeadahead.h"

using namespace ludora;
using namespace ludora::test;

class TestTableInfoReadAhead : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The pass takes a row's texts from the read-ahead when they were read for
    // that row and path, and reads the file itself otherwise.
    void thePassTakesTextsReadForTheSameRowAndPath_data()
    {
        QTest::addColumn<bool>("samePath");
        QTest::addColumn<bool>("sameId");
        QTest::addColumn<QString>("expected");
        QTest::newRow("read ahead for this row") << true << true << "From the scan";
        QTest::newRow("read for another path") << false << true << "From the file";
        QTest::newRow("read for another row") << true << false << "From the file";
    }
    void thePassTakesTextsReadForTheSameRowAndPath()
    {
        QFETCH(bool, samePath);
        QFETCH(bool, sameId);
        QFETCH(QString, expected);
        TestEnvironment env;
        const QString path = env.path(QStringLiteral("t.vpt"));
        QVERIFY(TableFileWriter::typicalTable()
                    .info(QStringLiteral("TableName"), QStringLiteral("From the file"))
                    .write(path));
        const qint64 id =
            env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("t")}, {QStringLiteral("FileName"), path}});
        BulkUpdateTexts texts;
        texts.hasTableInfo = true;
        texts.texts[0] = QStringLiteral("  From the scan ");
        TableInfoReadAhead ahead;
        QVERIFY(ahead.add(sameId ? id : id + 1, samePath ? path : path + QStringLiteral(".old"), texts));
        QCOMPARE(updateFromTableFiles(env.ctx, {id}, ahead, {}, nullptr), 1);
        const auto rows =
            CatalogueSql::query(*env.db, QStringLiteral("SELECT DisplayName FROM Tables WHERE ID = ?"), {id});
        QCOMPARE(rows->value(0, 0).toString(), expected);
    }

    // A row the scan inserted with its texts in place is neither read nor
    // written again while it names the same file; it counts as changed when
    // its texts changed it. Once it names another file, that file is read.
    void thePassLeavesRowsInsertedWithTheirTexts_data()
    {
        QTest::addColumn<bool>("samePath");
        QTest::addColumn<bool>("changedRow");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("changed");
        QTest::newRow("texts changed the row") << true << true << "As inserted" << 1;
        QTest::newRow("texts left the row as it was") << true << false << "As inserted" << 0;
        QTest::newRow("the row names another file now") << false << true << "From the file" << 1;
    }
    void thePassLeavesRowsInsertedWithTheirTexts()
    {
        QFETCH(bool, samePath);
        QFETCH(bool, changedRow);
        QFETCH(QString, expected);
        QFETCH(int, changed);
        TestEnvironment env;
        const QString path = env.path(QStringLiteral("t.vpt"));
        QVERIFY(TableFileWriter::typicalTable()
                    .info(QStringLiteral("TableName"), QStringLiteral("From the file"))
                    .write(path));
        const qint64 id = env.insertTable(
            {{QStringLiteral("DisplayName"), QStringLiteral("As inserted")}, {QStringLiteral("FileName"), path}});
        BulkUpdateTexts texts;
        texts.hasTableInfo = true;
        texts.texts[0] = QStringLiteral("As inserted");
        TableInfoReadAhead ahead;
        QVERIFY(ahead.addApplied(id, samePath ? path : path + QStringLiteral(".old"), texts, changedRow));
        QList<QPair<int, int>> calls;
        QCOMPARE(updateFromTableFiles(
                     env.ctx, {id}, ahead, [&](int done, int total) { calls << qMakePair(done, total); }, nullptr),
                 changed);
        const auto rows =
            CatalogueSql::query(*env.db, QStringLiteral("SELECT DisplayName FROM Tables WHERE ID = ?"), {id});
        QCOMPARE(rows->value(0, 0).toString(), expected);
        QCOMPARE(calls, (QList<QPair<int, int>>{{0, 1}, {1, 1}}));
    }

    // The texts of the seven streams, in the pass's order, as readText gives them.
    void readsTheSevenStreams()
    {
        const QByteArray bytes = TableFileWriter::typicalTable()
                                     .info(QStringLiteral("TableName"), QStringLiteral("Name"))
                                     .info(QStringLiteral("AuthorName"), QStringLiteral("Author"))
                                     .info(QStringLiteral("TableRules"), QStringLiteral("Rules"))
                                     .info(QStringLiteral("TableVersion"), QStringLiteral("1.2"))
                                     .info(QStringLiteral("TableBlurb"), QStringLiteral("Blurb"))
                                     .info8Bit(QStringLiteral("CompanyName"), QStringLiteral("Gottlieb"))
                                     .info(QStringLiteral("CompanyYear"), QStringLiteral("1979"))
                                     .bytes();
        const BulkUpdateTexts texts = readBulkUpdateTexts(TableInfoFile::fromBytes(bytes));
        QVERIFY(texts.hasTableInfo);
        const std::array<QString, kBulkUpdateStreamCount> expected = {
            QStringLiteral("Name"),  QStringLiteral("Author"),   QStringLiteral("Rules"), QStringLiteral("1.2"),
            QStringLiteral("Blurb"), QStringLiteral("Gottlieb"), QStringLiteral("1979")};
        QCOMPARE(texts.texts, expected);
        QVERIFY(!readBulkUpdateTexts(TableInfoFile::fromBytes(TableFileWriter::typicalTable().bytes())).hasTableInfo);
        QVERIFY(!readBulkUpdateTexts(TableInfoFile::fromBytes(notACompoundFile())).hasTableInfo);
    }

    // Beyond its memory budget the read-ahead keeps nothing more, and the pass
    // reads those files itself.
    void keepsNothingBeyondItsBudget()
    {
        BulkUpdateTexts texts;
        texts.hasTableInfo = true;
        texts.texts[2] = QString(4 << 20, QLatin1Char('r')); // 8 MB of rules text
        TableInfoReadAhead ahead;
        int kept = 0;
        for (qint64 id = 1; id <= 10 && ahead.add(id, QStringLiteral("/t%1.vpt").arg(id), texts); ++id)
            ++kept;
        QCOMPARE(kept, 4);
        QVERIFY(ahead.isFull());
        QVERIFY(ahead.find(4, QStringLiteral("/t4.vpt")));
        QVERIFY(!ahead.find(5, QStringLiteral("/t5.vpt")));
        QVERIFY(!ahead.addApplied(5, QStringLiteral("/t5.vpt"), texts, true));
        QVERIFY(!ahead.wasApplied(5, QStringLiteral("/t5.vpt")));
        ahead.clear();
        QVERIFY(!ahead.isFull());
        QVERIFY(!ahead.find(1, QStringLiteral("/t1.vpt")));
    }
};

LUDORA_TEST_MAIN(TestTableInfoReadAhead)
#include "test_tableinforeadahead.moc"
