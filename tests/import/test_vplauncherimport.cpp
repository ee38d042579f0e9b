#include "catalogue/cataloguedatabase.h"
#include "catalogue/cataloguesql.h"
#include "import/vplauncherdat.h"
#include "import/vplauncherimport.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QSet>

using namespace ludora;
using namespace ludora::test;

namespace {

const QString kOld = QStringLiteral("old");

qint64 addTable(TestEnvironment& env, const QString& name, const QVariant& crc,
                const QString& added = QStringLiteral("2024-01-10 00:00:00"))
{
    return env.insertTable(
        {{QStringLiteral("DisplayName"), name},
         {QStringLiteral("FileName"), QString(QStringLiteral("/tables/") + name + QStringLiteral(".vpt"))},
         {QStringLiteral("CRC"), crc},
         {QStringLiteral("Version"), kOld},
         {QStringLiteral("Author"), kOld},
         {QStringLiteral("Year"), kOld},
         {QStringLiteral("Company"), kOld},
         {QStringLiteral("PinMame"), true},
         {QStringLiteral("DateAdded"), added}});
}

// The rows whose Author the import changed.
QSet<qint64> changedRows(const TestEnvironment& env)
{
    QSet<qint64> ids;
    const auto rows =
        CatalogueSql::query(*env.db, QStringLiteral("SELECT ID FROM Tables WHERE Author IS NOT ?"), {kOld});
    for (int r = 0; rows && r < rows->rowCount(); ++r)
        ids.insert(rows->value(r, 0).toLongLong());
    return ids;
}

QStringList columnsOf(const TestEnvironment& env, qint64 id)
{
    QStringList out;
    for (const char* c : {"Version", "Author", "Year", "Company", "PinMame"})
        out << env.column(id, QLatin1String(c)).toString();
    return out;
}

QString line(const QString& name, const QString& crc, const QString& author = QStringLiteral("New Author"))
{
    return name + QStringLiteral("\\2.0\\") + crc + QLatin1Char('\\') + author
        + QStringLiteral("\\1992\\Williams\\VPinMame");
}

} // namespace

Q_DECLARE_METATYPE(std::optional<DatRecord>)

class TestVpLauncherImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parsesLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("isRecord");
        // name | version | crcField | crc | author | year | company | marker | pinMame
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("pinMame");

        QTest::newRow("plain") << "Firepower\\1.1\\1A2B3C\\Sam\\1980\\Williams\\VPinMame" << true
                               << QStringList{QStringLiteral("Firepower"), QStringLiteral("1.1"),
                                              QStringLiteral("1A2B3C"),    QStringLiteral("1A2B3C"),
                                              QStringLiteral("Sam"),       QStringLiteral("1980"),
                                              QStringLiteral("Williams"),  QStringLiteral("VPinMame")}
                               << true;
        QTest::newRow("dollar removed once")
            << "A\\1\\$$1F\\B\\C\\D\\E" << true
            << QStringList{QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("$$1F"), QStringLiteral("$1F"),
                           QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),    QStringLiteral("E")}
            << false;
        QTest::newRow("dollar not first")
            << "A\\1\\1F$\\B\\C\\D\\E" << true
            << QStringList{QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("1F$"), QStringLiteral("1F$"),
                           QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),   QStringLiteral("E")}
            << false;
        QTest::newRow("dash takes the marker")
            << "A\\1\\$FF\\B\\1990\\-\\VPinMame" << true
            << QStringList{QStringLiteral("A"),        QStringLiteral("1"),       QStringLiteral("$FF"),
                           QStringLiteral("FF"),       QStringLiteral("B"),       QStringLiteral("1990"),
                           QStringLiteral("VPinMame"), QStringLiteral("VPinMame")}
            << true;
        QTest::newRow("dash with another marker")
            << "A\\1\\FF\\B\\1990\\-\\EM" << true
            << QStringList{QStringLiteral("A"), QStringLiteral("1"),    QStringLiteral("FF"), QStringLiteral("FF"),
                           QStringLiteral("B"), QStringLiteral("1990"), QStringLiteral("EM"), QStringLiteral("EM")}
            << false;
        QTest::newRow("marker in other case")
            << "A\\1\\FF\\B\\1990\\-\\vpinmame" << true
            << QStringList{QStringLiteral("A"),        QStringLiteral("1"),       QStringLiteral("FF"),
                           QStringLiteral("FF"),       QStringLiteral("B"),       QStringLiteral("1990"),
                           QStringLiteral("vpinmame"), QStringLiteral("vpinmame")}
            << false;
        QTest::newRow("dash with blanks is a company")
            << "A\\1\\FF\\B\\1990\\ - \\X" << true
            << QStringList{QStringLiteral("A"), QStringLiteral("1"),    QStringLiteral("FF"),  QStringLiteral("FF"),
                           QStringLiteral("B"), QStringLiteral("1990"), QStringLiteral(" - "), QStringLiteral("X")}
            << false;
        QTest::newRow("nothing trimmed") << " A \\ 1\\ FF\\O'Brien \\'92\\ Bally\\VPinMame " << true
                                         << QStringList{QStringLiteral(" A "),      QStringLiteral(" 1"),
                                                        QStringLiteral(" FF"),      QStringLiteral(" FF"),
                                                        QStringLiteral("O'Brien "), QStringLiteral("'92"),
                                                        QStringLiteral(" Bally"),   QStringLiteral("VPinMame ")}
                                         << false;
        QTest::newRow("empty fields kept")
            << "\\\\\\\\\\\\" << true
            << QStringList{QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                           QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("")}
            << false;
        QTest::newRow("fields after the seventh ignored")
            << "A\\1\\FF\\B\\C\\D\\VPinMame\\extra\\more" << true
            << QStringList{QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("FF"), QStringLiteral("FF"),
                           QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),  QStringLiteral("VPinMame")}
            << true;
        QTest::newRow("six fields") << "A\\1\\FF\\B\\C\\D" << false << QStringList{} << false;
        QTest::newRow("no backslash") << "just a name" << false << QStringList{} << false;
        QTest::newRow("empty line") << "" << false << QStringList{} << false;
    }
    void parsesLines()
    {
        QFETCH(QString, line);
        QFETCH(bool, isRecord);
        QFETCH(QStringList, fields);
        QFETCH(bool, pinMame);
        const std::optional<DatRecord> r = parseDatLine(line);
        QCOMPARE(r.has_value(), isRecord);
        if (!r)
            return;
        QCOMPARE((QStringList{r->name, r->version, r->crcField, r->crc, r->author, r->year, r->company, r->marker}),
                 fields);
        QCOMPARE(r->pinMame, pinMame);
    }

    // Which tables one line reaches.
    void matchesTables_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("expected"); // names of the changed tables
        QTest::addColumn<int>("updated");
        QTest::addColumn<int>("skipped");

        QTest::newRow("crc with dollar") << line(QStringLiteral("Unknown"), QStringLiteral("$1A2B3C"))
                                         << QStringList{QStringLiteral("Firepower")} << 1 << 0;
        QTest::newRow("crc without dollar") << line(QStringLiteral("Unknown"), QStringLiteral("1A2B3C"))
                                            << QStringList{QStringLiteral("Firepower")} << 1 << 0;
        QTest::newRow("crc in lower case") << line(QStringLiteral("Unknown"), QStringLiteral("1a2b3c"))
                                           << QStringList{QStringLiteral("Firepower")} << 1 << 0;
        QTest::newRow("leading zeros do not match")
            << line(QStringLiteral("Unknown"), QStringLiteral("001A2B3C")) << QStringList{} << 0 << 0;
        QTest::newRow("name when no crc matches") << line(QStringLiteral("Xenon"), QStringLiteral("001A2B3C"))
                                                  << QStringList{QStringLiteral("Xenon")} << 1 << 0;
        QTest::newRow("name in other case")
            << line(QStringLiteral("xenon"), QStringLiteral("")) << QStringList{QStringLiteral("Xenon")} << 1 << 0;
        QTest::newRow("crc wins over name") << line(QStringLiteral("Firepower"), QStringLiteral("B00B"))
                                            << QStringList{QStringLiteral("Xenon")} << 1 << 0;
        QTest::newRow("several rows with one crc")
            << line(QStringLiteral("Unknown"), QStringLiteral("$ff00aa"))
            << QStringList{QStringLiteral("Gorgar"), QStringLiteral("Black Knight")} << 1 << 0;
        QTest::newRow("several rows with one name")
            << line(QStringLiteral("Twin"), QStringLiteral("0"))
            << QStringList{QStringLiteral("Twin"), QStringLiteral("Twin")} << 1 << 0;
        QTest::newRow("apostrophe in the name") << line(QStringLiteral("Bally's Eight Ball"), QStringLiteral("0"))
                                                << QStringList{QStringLiteral("Bally's Eight Ball")} << 1 << 0;
        QTest::newRow("name is not a pattern")
            << line(QStringLiteral("Xen%"), QStringLiteral("0")) << QStringList{} << 0 << 0;
        QTest::newRow("a table without crc is found by name")
            << line(QStringLiteral("No CRC"), QStringLiteral("")) << QStringList{QStringLiteral("No CRC")} << 1 << 0;
        QTest::newRow("too few fields") << "Firepower\\2.0\\1A2B3C\\New Author\\1992\\Williams" << QStringList{} << 0
                                        << 1;
        QTest::newRow("empty line") << "" << QStringList{} << 0 << 1;
    }
    void matchesTables()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, expected);
        QFETCH(int, updated);
        QFETCH(int, skipped);

        TestEnvironment env;
        QHash<qint64, QString> names;
        for (const auto& [name, crc] :
             std::initializer_list<std::pair<const char*, QVariant>>{{"Firepower", QStringLiteral("1A2B3C")},
                                                                     {"Gorgar", QStringLiteral("FF00AA")},
                                                                     {"Black Knight", QStringLiteral("FF00AA")},
                                                                     {"Xenon", QStringLiteral("B00B")},
                                                                     {"Twin", QStringLiteral("1")},
                                                                     {"Twin", QStringLiteral("2")},
                                                                     {"No CRC", QVariant()},
                                                                     {"Bally's Eight Ball", QStringLiteral("8B")}}) {
            const QString n = QString::fromLatin1(name);
            names.insert(addTable(env, n, crc), n);
        }

        const DatImportResult result = importDatLines(*env.db, {line});
        QVERIFY2(result.ok(), qPrintable(result.error.description));
        QStringList changed;
        for (qint64 id : changedRows(env))
            changed << names.value(id);
        changed.sort();
        expected.sort();
        QCOMPARE(changed, expected);
        QCOMPARE(result.updated, updated);
        QCOMPARE(result.skipped, skipped);
        QCOMPARE(result.unmatched, 1 - updated - skipped);
        QCOMPARE(env.rowCount(), names.size()); // nothing added, nothing deleted
    }

    void writesTheFieldsToTheirColumns()
    {
        TestEnvironment env;
        const qint64 a = addTable(env, QStringLiteral("Firepower"), QStringLiteral("1A2B3C"));
        const qint64 b = addTable(env, QStringLiteral("Gorgar"), QStringLiteral("FF"));
        const qint64 c = addTable(env, QStringLiteral("Xenon"), QStringLiteral("EE"));
        const DatImportResult result = importDatLines(
            *env.db,
            {QStringLiteral("Firepower\\1.1b\\$1A2B3C\\Tom O'Neil\\1980\\-\\VPinMame"),
             QStringLiteral("Gorgar\\2\\FF\\Bob\\ 1979 \\Williams\\vpinmame"), QStringLiteral("Xenon\\\\EE\\\\\\-\\")});
        QVERIFY(result.ok());
        QCOMPARE(result.updated, 3);
        QCOMPARE(result.rowsChanged, 3);
        QCOMPARE(columnsOf(env, a),
                 (QStringList{QStringLiteral("1.1b"), QStringLiteral("Tom O'Neil"), QStringLiteral("1980"),
                              QStringLiteral("VPinMame"), QStringLiteral("1")}));
        QCOMPARE(columnsOf(env, b),
                 (QStringList{QStringLiteral("2"), QStringLiteral("Bob"), QStringLiteral(" 1979 "),
                              QStringLiteral("Williams"), QStringLiteral("0")}));
        QCOMPARE(columnsOf(env, c),
                 (QStringList{QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                              QStringLiteral("0")}));
        QCOMPARE(env.column(a, QStringLiteral("Year")).metaType().id(), QMetaType::QString); // kept as text
        QCOMPARE(env.column(a, QStringLiteral("PinMame")).toInt(), 1);
    }

    void neverWritesAnEarlierLinesValues()
    {
        TestEnvironment env;
        const qint64 a = addTable(env, QStringLiteral("Firepower"), QStringLiteral("1A"));
        const qint64 b = addTable(env, QStringLiteral("Gorgar"), QStringLiteral("2B"));
        const DatImportResult result =
            importDatLines(*env.db,
                           {line(QStringLiteral("Firepower"), QStringLiteral("1A")), QString(),
                            QStringLiteral("Gorgar\\9\\2B\\Other\\1979\\Williams")});
        QCOMPARE(result.updated, 1);
        QCOMPARE(result.skipped, 2);
        QCOMPARE(changedRows(env), (QSet<qint64>{a}));
        QCOMPARE(env.column(b, QStringLiteral("Version")).toString(), kOld);
        QCOMPARE(result.lines, 3);
    }

    void addedAfterMeansALaterDay()
    {
        TestEnvironment env;
        addTable(env, QStringLiteral("Before"), QStringLiteral("AA"), QStringLiteral("2024-01-31 23:59:59"));
        addTable(env, QStringLiteral("Midnight"), QStringLiteral("AA"), QStringLiteral("2024-02-01 00:00:00"));
        addTable(env, QStringLiteral("Same day"), QStringLiteral("AA"), QStringLiteral("2024-02-01 18:00:00"));
        addTable(env, QStringLiteral("Date only"), QStringLiteral("AA"), QStringLiteral("2024-02-01"));
        const qint64 later = addTable(env, QStringLiteral("Later"), QStringLiteral("AA"), QStringLiteral("2024-02-02"));
        const qint64 next =
            addTable(env, QStringLiteral("Next"), QStringLiteral("AA"), QStringLiteral("2024-02-02 00:00:01"));
        addTable(env, QStringLiteral("Never dated"), QStringLiteral("AA"), QString());
        // The CRC only reaches tables of the same day: the name lookup runs, under the same limit.
        const qint64 byName =
            addTable(env, QStringLiteral("By name"), QStringLiteral("BB"), QStringLiteral("2024-03-01"));
        addTable(env, QStringLiteral("By name"), QStringLiteral("CC"), QStringLiteral("2024-02-01 12:00:00"));
        addTable(env, QStringLiteral("Early CRC"), QStringLiteral("DD"), QStringLiteral("2024-01-01"));

        DatImportOptions options;
        options.addedAfter = QDate(2024, 2, 1);
        const DatImportResult result = importDatLines(
            *env.db,
            {line(QStringLiteral("x"), QStringLiteral("aa")), line(QStringLiteral("By name"), QStringLiteral("DD"))},
            options);
        QVERIFY(result.ok());
        QCOMPARE(result.updated, 2);
        QCOMPARE(changedRows(env), (QSet<qint64>{later, next, byName}));
    }

    void refusedUpdateCostsOnlyItsLine()
    {
        TestEnvironment env;
        const qint64 a = addTable(env, QStringLiteral("A"), QStringLiteral("1"));
        addTable(env, QStringLiteral("B"), QStringLiteral("2"));
        const qint64 c = addTable(env, QStringLiteral("C"), QStringLiteral("3"));
        QVERIFY(CatalogueSql::execute(
            *env.db,
            QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Tables WHEN NEW.Author = 'refused'"
                           " BEGIN SELECT RAISE(ABORT, 'this author is refused'); END")));
        const DatImportResult result =
            importDatLines(*env.db,
                           {line(QStringLiteral("A"), QStringLiteral("1")),
                            line(QStringLiteral("B"), QStringLiteral("2"), QStringLiteral("refused")),
                            line(QStringLiteral("C"), QStringLiteral("3"))});
        QVERIFY2(result.ok(), qPrintable(result.error.description));
        QCOMPARE(result.updated, 3); // issued, not necessarily accepted
        QCOMPARE(result.rejected, 1);
        QCOMPARE(result.rowsChanged, 2);
        QCOMPARE(changedRows(env), (QSet<qint64>{a, c}));
        QVERIFY(!CatalogueSql::execute(*env.db, QStringLiteral("ROLLBACK"))); // the run left no transaction open
    }

    void lostTransactionLeavesTheCatalogueAsItWas()
    {
        TestEnvironment env;
        addTable(env, QStringLiteral("A"), QStringLiteral("1"));
        addTable(env, QStringLiteral("B"), QStringLiteral("2"));
        addTable(env, QStringLiteral("C"), QStringLiteral("3"));
        // RAISE(ROLLBACK) makes the engine end the whole transaction.
        QVERIFY(CatalogueSql::execute(
            *env.db,
            QStringLiteral("CREATE TRIGGER fatal BEFORE UPDATE ON Tables WHEN NEW.Author = 'fatal'"
                           " BEGIN SELECT RAISE(ROLLBACK, 'the catalogue gave up'); END")));
        const DatImportResult result =
            importDatLines(*env.db,
                           {line(QStringLiteral("A"), QStringLiteral("1")),
                            line(QStringLiteral("B"), QStringLiteral("2"), QStringLiteral("fatal")),
                            line(QStringLiteral("C"), QStringLiteral("3"))});
        QCOMPARE(result.failure, DatImportResult::Failure::Catalogue);
        QVERIFY2(result.error.description.contains(QLatin1String("the catalogue gave up")),
                 qPrintable(result.error.description));
        QCOMPARE(result.updated, 0);
        QVERIFY(changedRows(env).isEmpty());
        QVERIFY(!env.db->inTransaction());
    }

    void busyCatalogueIsReportedAndNothingWritten()
    {
        TestEnvironment env;
        addTable(env, QStringLiteral("A"), QStringLiteral("1"));
        env.db->setBusyTimeout(50);
        CatalogueDatabase other;
        QVERIFY(other.open(env.db->path()));
        QVERIFY(other.beginTransaction()); // another copy of the program is writing
        const DatImportResult result = importDatLines(*env.db, {line(QStringLiteral("A"), QStringLiteral("1"))});
        QCOMPARE(result.failure, DatImportResult::Failure::Catalogue);
        QVERIFY(!result.error.description.isEmpty());
        QCOMPARE(result.updated, 0);
        other.rollback();
        QVERIFY(changedRows(env).isEmpty());

        CatalogueDatabase closed;
        const DatImportResult notOpen = importDatLines(closed, {line(QStringLiteral("A"), QStringLiteral("1"))});
        QCOMPARE(notOpen.failure, DatImportResult::Failure::Catalogue);
        QVERIFY(!notOpen.error.description.isEmpty());
    }

    void readsTheFileAsATextFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("windows-1252, CR LF") << QByteArray("M\xe9"
                                                           "dieval\\1\\0\\Ren\xe9\\1997\\-\\VPinMame\r\n"
                                                           "\r\nshort\\line\r\n");
        QTest::newRow("utf-8 with bom, LF") << QByteArray("\xef\xbb\xbfM\xc3\xa9"
                                                          "dieval\\1\\0\\Ren\xc3\xa9\\1997\\-\\VPinMame\n"
                                                          "\nshort\\line");
    }
    void readsTheFileAsATextFile()
    {
        QFETCH(QByteArray, bytes);
        TestEnvironment env;
        const qint64 id = addTable(env, QString::fromUtf8("Médieval"), QStringLiteral("5"));
        const QString file = env.writeFile(QStringLiteral("vpLauncher.dat"), bytes);
        const DatImportResult result = importDatFile(*env.db, file);
        QVERIFY(result.ok());
        QCOMPARE(result.lines, 3);
        QCOMPARE(result.updated, 1);
        QCOMPARE(result.skipped, 2);
        QCOMPARE(env.column(id, QStringLiteral("Author")).toString(), QString::fromUtf8("René"));
        QCOMPARE(env.column(id, QStringLiteral("Company")).toString(), QStringLiteral("VPinMame")); // no CR left
        QCOMPARE(env.column(id, QStringLiteral("PinMame")).toInt(), 1);
    }

    void unreadableFileIsReported()
    {
        TestEnvironment env;
        const DatImportResult result = importDatFile(*env.db, env.path(QStringLiteral("missing.dat")));
        QCOMPARE(result.failure, DatImportResult::Failure::File);
        QVERIFY(!result.error.description.isEmpty());
        QVERIFY(!env.db->inTransaction());
    }

    void reportsEachLine()
    {
        TestEnvironment env;
        addTable(env, QStringLiteral("A"), QStringLiteral("1"));
        QList<DatImportStep::Kind> kinds;
        QStringList names;
        QList<int> updated;
        importDatLines(*env.db,
                       {line(QStringLiteral("A"), QStringLiteral("1")), QStringLiteral("x"),
                        line(QStringLiteral("Z"), QStringLiteral("9"))},
                       {}, [&](const DatImportStep& s) {
                           kinds << s.kind;
                           names << (s.record ? s.record->name : QStringLiteral("-"));
                           updated << s.updated;
                           QCOMPARE(s.lineCount, 3);
                       });
        using K = DatImportStep::Kind;
        QCOMPARE(kinds, (QList<K>{K::Reading, K::Written, K::Skipped, K::Reading, K::NoMatch}));
        QCOMPARE(names,
                 (QStringList{QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("-"), QStringLiteral("Z"),
                              QStringLiteral("Z")}));
        QCOMPARE(updated, (QList<int>{0, 1, 1, 1, 1}));
    }

    void distinctDaysOfAddition()
    {
        TestEnvironment env;
        addTable(env, QStringLiteral("a"), 1, QStringLiteral("2024-02-01 18:00:00"));
        addTable(env, QStringLiteral("b"), 2, QStringLiteral("2023-12-24"));
        addTable(env, QStringLiteral("c"), 3, QStringLiteral("2024-02-01 00:00:00"));
        addTable(env, QStringLiteral("d"), 4, QString());
        env.insertTable({{QStringLiteral("DisplayName"), QStringLiteral("e")}});
        QCOMPARE(distinctAddedDays(*env.db), (QList<QDate>{QDate(2023, 12, 24), QDate(2024, 2, 1)}));
    }
};

LUDORA_TEST_MAIN(TestVpLauncherImport)
#include "test_vplauncherimport.moc"
