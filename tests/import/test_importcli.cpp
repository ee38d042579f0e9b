#include "catalogue/schema.h"
#include "catalogue/cataloguesql.h"
#include "support/testenv.h"
#include "support/ludoraprocess.h"
#include "support/testmain.h"

#include <QProcess>

using namespace ludora;
using namespace ludora::test;

namespace {

// Every row as text, to compare the whole catalogue before and after.
QStringList dump(const TestEnvironment& env)
{
    QStringList rows;
    const auto set = CatalogueSql::query(
        *env.db, QStringLiteral("SELECT %1 FROM Tables ORDER BY ID").arg(listedColumns().join(QStringLiteral(", "))));
    for (int r = 0; set && r < set->rowCount(); ++r) {
        QStringList values;
        for (int c = 0; c < set->columnCount(); ++c)
            values << (set->value(r, c).isNull() ? QStringLiteral("<null>") : set->value(r, c).toString());
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

void addTable(TestEnvironment& env, const QString& name, const QString& crc, const QString& added)
{
    env.insertTable({{QStringLiteral("DisplayName"), name},
                     {QStringLiteral("FileName"), QString(QStringLiteral("/pins/") + name + QStringLiteral(".vpt"))},
                     {QStringLiteral("CRC"), crc},
                     {QStringLiteral("Version"), QStringLiteral("0.9")},
                     {QStringLiteral("Author"), QStringLiteral("nobody")},
                     {QStringLiteral("Company"), QStringLiteral("?")},
                     {QStringLiteral("Year"), QStringLiteral("?")},
                     {QStringLiteral("Notes"), QStringLiteral("keep me")},
                     {QStringLiteral("TimesPlayed"), 4},
                     {QStringLiteral("DateAdded"), added}});
}

const QByteArray kSample = "Firepower\\1.2\\$1A2B3C\\Tom O'Neil\\1980\\Williams\\VPinMame\r\n"
                           "Gorgar\\2.0\\ff00aa\\Sam\\1979\\-\\VPinMame\r\n"
                           "Xenon\\1.0\\00B00B\\Ann\\1980\\Bally\\EM\r\n"
                           "\r\n"
                           "Broken\\1.0\\C0FFEE\r\n"
                           "Paragon\\3\\DEAD01\\Joe\\1979\\-\\Bally\r\n";

} // namespace

class TestImportCli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void changesExactlyTheRowsTheRulesPick_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QStringList>("changed"); // "ID|DisplayName|..." of the expected rows after the run
        QTest::addColumn<QString>("counts");
        const QStringList all{
            QStringLiteral("1|Firepower|/pins/Firepower.vpt|1.2|Tom O'Neil|Williams|1980|<null>|<null>|keep "
                           "me|1|0|<null>|<null>|<null>|4|<null>|2024-01-10 00:00:00|1A2B3C"),
            QStringLiteral("2|Gorgar|/pins/Gorgar.vpt|2.0|Sam|VPinMame|1979|<null>|<null>|keep "
                           "me|1|0|<null>|<null>|<null>|4|<null>|2024-02-20 08:00:00|FF00AA"),
            QStringLiteral("3|Black Knight|/pins/Black Knight.vpt|2.0|Sam|VPinMame|1979|<null>|<null>|keep "
                           "me|1|0|<null>|<null>|<null>|4|<null>|2024-02-21 00:00:00|FF00AA"),
            QStringLiteral("4|Xenon|/pins/Xenon.vpt|1.0|Ann|Bally|1980|<null>|<null>|keep "
                           "me|0|0|<null>|<null>|<null>|4|<null>|2024-02-21 00:00:00|B00B"),
        };
        QTest::newRow("all files") << QStringList{} << all << "3 updated, 2 skipped";
        QTest::newRow("added after") << QStringList{QStringLiteral("--after"), QStringLiteral("2024-02-20")}
                                     << all.mid(2) << QStringLiteral("2 updated, 2 skipped");
    }
    void changesExactlyTheRowsTheRulesPick()
    {
        QFETCH(QStringList, extra);
        QFETCH(QStringList, changed);
        QFETCH(QString, counts);
        TestEnvironment env;
        addTable(env, QStringLiteral("Firepower"), QStringLiteral("1A2B3C"), QStringLiteral("2024-01-10 00:00:00"));
        addTable(env, QStringLiteral("Gorgar"), QStringLiteral("FF00AA"), QStringLiteral("2024-02-20 08:00:00"));
        addTable(env, QStringLiteral("Black Knight"), QStringLiteral("FF00AA"), QStringLiteral("2024-02-21 00:00:00"));
        addTable(env, QStringLiteral("Xenon"), QStringLiteral("B00B"), QStringLiteral("2024-02-21 00:00:00"));
        addTable(env, QStringLiteral("Eight Ball"), QStringLiteral("8B"), QStringLiteral("2024-02-21 00:00:00"));
        QStringList expected = dump(env);
        for (const QString& row : changed)
            expected[row.section(QLatin1Char('|'), 0, 0).toInt() - 1] = row;

        const QString file = env.writeFile(QStringLiteral("vpLauncher.dat"), kSample);
        const LudoraRun r = runLudora(env, QStringList{QStringLiteral("import-dat"), file} + extra);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(r.out, counts + QLatin1Char('\n'));
        QCOMPARE(dump(env), expected);
    }

    void reportsBadUse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("no file") << QStringList{QStringLiteral("import-dat")} << 2
                                 << QStringLiteral("usage: ludora import-dat");
        QTest::newRow("two files") << QStringList{QStringLiteral("import-dat"), QStringLiteral("a.dat"),
                                                  QStringLiteral("b.dat")}
                                   << 2 << QStringLiteral("usage: ludora import-dat");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("import-dat"), QStringLiteral("--before"),
                                                       QStringLiteral("x")}
                                        << 2 << QStringLiteral("usage");
        QTest::newRow("bad date") << QStringList{QStringLiteral("import-dat"), QStringLiteral("@dat"),
                                                 QStringLiteral("--after"), QStringLiteral("2024-02-30")}
                                  << 2 << QStringLiteral("not a valid date: '2024-02-30'");
        QTest::newRow("date missing") << QStringList{QStringLiteral("import-dat"), QStringLiteral("@dat"),
                                                     QStringLiteral("--after")}
                                      << 2 << QStringLiteral("--after needs a value");
        QTest::newRow("missing file") << QStringList{QStringLiteral("import-dat"), QStringLiteral("@missing")} << 1
                                      << QStringLiteral("The selected File is not a valid VPLauncher.dat file");
    }
    void reportsBadUse()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        TestEnvironment env;
        addTable(env, QStringLiteral("Firepower"), QStringLiteral("1A2B3C"), QStringLiteral("2024-01-10 00:00:00"));
        const QString file = env.writeFile(QStringLiteral("vpLauncher.dat"), kSample);
        args.replaceInStrings(QStringLiteral("@dat"), file);
        args.replaceInStrings(QStringLiteral("@missing"), env.path(QStringLiteral("nothing.dat")));
        const QStringList before = dump(env);
        const LudoraRun r = runLudora(env, args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QCOMPARE(dump(env), before);
    }
};

LUDORA_TEST_MAIN(TestImportCli)
#include "test_importcli.moc"
