// How a start is judged from the simulator's end and output. The lines are the
// standalone build's own forms, as its users posted them (vpinball/vpinball issues
// #1332, #1196, #2147, #2343 and pull request #3869).

#include "history/failurekind.h"
#include "launch/failureadvice.h"
#include "launch/outputtail.h"
#include "launch/startoutcome.h"
#include "support/testmain.h"

#include <csignal>

using namespace ludora;

namespace {

const QString kInfo = QStringLiteral("2024-01-12 11:19:35.000 INFO  [890856] [PinTable::Play@2612] Compiling script");
const QString kCompileHeader = QStringLiteral(
    "2024-01-12 11:19:35.094 ERROR [890856] [CodeViewer::OnScriptError@1180] Script Error at line 2679 : ");
const QString kCompileDetail =
    QStringLiteral("2024-01-12 11:19:35.094 ERROR [890856] [CodeViewer::AppendLastErrorTextW@3992] Compile error: "
                   "Line: 2679, Character: 20, Description unavailable");
const QString kClosing = QStringLiteral("2024-01-12 11:19:35.097 INFO  [890856] [WinMain@1288] Closing VPX...");
const QString kRuntime = QStringLiteral("2023-11-25 15:01:11.938 ERROR [280714] [CodeViewer::OnScriptError@1180] "
                                        "Script Error at line 4028 : VBSE_OLE_NO_PROP_OR_METHOD");
const QString kRomHeader = QStringLiteral(
    "2025-02-12 09:05:04.406 ERROR [15539] [VPinMAMEController::OnLogMessage@134] display_rom_load_results():");
const QString kRomLine = QStringLiteral("24_150a.bin  NOT FOUND");
const QString kRomMissing = QStringLiteral("ERROR: required files are missing, the game cannot be run.");
const QString kRomInit = QStringLiteral("2025-02-12 09:05:04.408 ERROR [15539] [VPinMAMEController::OnLogMessage@134] "
                                        "Unable to initialize machine emulation");
const QString kPlugin = QStringLiteral("ERROR [VPXPluginAPIImpl::OnScriptError@342] Script error reported by plugin "
                                       "(Failure): Game name not found: 'grease'.");
const QString kWarn = QStringLiteral("2025-03-11 16:22:31.509 WARN  [749837] [B2S::Load@12] No backglass found");
const QString kShellCrash = QStringLiteral("Segmentation fault (core dumped)");

} // namespace

class TestStartOutcome : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstErrorLine_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("kind");
        QTest::newRow("script that does not compile") << QStringList{kInfo, kCompileHeader, kCompileDetail, kClosing}
                                                      << "Script Error at line 2679" << int(FailureKind::Script);
        QTest::newRow("runtime script error")
            << QStringList{kInfo, kRuntime} << "Script Error at line 4028 : VBSE_OLE_NO_PROP_OR_METHOD"
            << int(FailureKind::Script);
        QTest::newRow("ROM not found") << QStringList{kInfo, kRomHeader, kRomLine, kRomMissing, kRomInit}
                                       << "24_150a.bin NOT FOUND" << int(FailureKind::Rom);
        QTest::newRow("ROM message without its header")
            << QStringList{kRomMissing} << "required files are missing, the game cannot be run."
            << int(FailureKind::Rom);
        QTest::newRow("game name unknown to PinMAME")
            << QStringList{kPlugin} << "Script error reported by plugin (Failure): Game name not found: 'grease'."
            << int(FailureKind::Script);
        QTest::newRow("warnings are no errors") << QStringList{kInfo, kWarn, kClosing} << "" << -1;
        QTest::newRow("nothing printed") << QStringList{} << "" << -1;
    }
    void firstErrorLine()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, reason);
        QFETCH(int, kind);
        QCOMPARE(ludora::firstErrorLine(lines), reason);
        if (kind >= 0)
            QCOMPARE(int(failureKind(reason)), kind);
    }

    void judged_data()
    {
        QTest::addColumn<bool>("crashed");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QString>("reason");
        QTest::newRow("status 0 after a long run")
            << false << 0 << 1800 << QStringList{kInfo, kClosing} << false << QString();
        QTest::newRow("status 0 after a long run, an error on the way")
            << false << 0 << 1800 << QStringList{kRuntime, kClosing} << false << QString();
        QTest::newRow("failure status within seconds")
            << false << 1 << 2 << QStringList{kCompileHeader, kCompileDetail} << true << "Script Error at line 2679";
        QTest::newRow("failure status, nothing printed")
            << false << 3 << 2 << QStringList{} << true << "Ended with status 3";
        QTest::newRow("a signal") << true << int(SIGSEGV) << 5 << QStringList{kInfo, kShellCrash} << true
                                  << "Ended by signal 11 (Segmentation fault)";
        QTest::newRow("a signal after an error")
            << true << int(SIGABRT) << 5 << QStringList{kRomHeader, kRomLine} << true << "24_150a.bin NOT FOUND";
        QTest::newRow("quick exit 0 with an error line")
            << false << 0 << 3 << QStringList{kRomHeader, kRomLine, kRomMissing, kRomInit} << true
            << "24_150a.bin NOT FOUND";
        QTest::newRow("exit 0 at ten seconds with an error line")
            << false << 0 << 10 << QStringList{kRomHeader, kRomLine} << false << QString();
        QTest::newRow("quick exit 0 without an error")
            << false << 0 << 1 << QStringList{kInfo, kWarn} << false << QString();
    }
    void judged()
    {
        QFETCH(bool, crashed);
        QFETCH(int, exitCode);
        QFETCH(int, seconds);
        QFETCH(QStringList, lines);
        QFETCH(bool, failed);
        QFETCH(QString, reason);
        const StartOutcome outcome = judgeStart(RunEnd{crashed, exitCode, seconds, lines});
        QCOMPARE(outcome.failed, failed);
        QCOMPARE(outcome.reason, reason);
        QCOMPARE(outcome.reason.isNull(), !failed);
    }

    // Whatever the simulator prints, memory stays bounded and the last lines are kept.
    void tailIsBounded()
    {
        OutputTail tail;
        QByteArray flood;
        for (int i = 0; i < 1000; ++i)
            flood += "line " + QByteArray::number(i) + '\n';
        tail.append(1, flood.left(3001)); // cut inside a line: the rest comes later
        tail.append(1, flood.mid(3001));
        tail.append(2, QByteArray(100000, 'x')); // a line that never ends
        tail.finish();
        QCOMPARE(tail.lines().size(), OutputTail::kMaxLines);
        QCOMPARE(tail.lines().at(OutputTail::kMaxLines - 2), QStringLiteral("line 999"));
        QCOMPARE(tail.lines().first(), QStringLiteral("line 801"));
        QCOMPARE(tail.lines().last().size(), OutputTail::kMaxLineBytes);
    }

    // The message tells the reason and the last lines, made safe, and general advice.
    void messageAfterAFailedStart()
    {
        const StartOutcome outcome{true, QStringLiteral("24_150a.bin NOT FOUND")};
        QStringList lines;
        for (int i = 0; i < 30; ++i)
            lines << QStringLiteral("line %1").arg(i);
        lines << QStringLiteral("evil \x1b[31mred");
        const QString advice = failureAdvice(QStringLiteral("/t/Taxi.vpx"), outcome);
        QVERIFY(advice.contains(QLatin1String("ROM")));
        const QString text = failedStartMessage(QStringLiteral("Taxi"), outcome, advice, lines);
        QVERIFY(text.startsWith(QLatin1String("Visual Pinball could not play Taxi:\r24_150a.bin NOT FOUND\r\r")));
        QVERIFY(text.contains(advice));
        QVERIFY(!text.contains(QLatin1String("line 18\r")));
        QVERIFY(text.contains(QLatin1String("line 19\r")));
        QVERIFY(!text.contains(QChar(0x1b)));
        QVERIFY(text.endsWith(QStringLiteral("evil \uFFFD[31mred")));

        // The readiness check's own words come first when it knows the table.
        setFailureAdviser([](const QString& path, const StartOutcome&) {
            return path.endsWith(QLatin1String("Taxi.vpx")) ? QStringLiteral("Install taxi_l4.zip") : QString();
        });
        QCOMPARE(failureAdvice(QStringLiteral("/t/Taxi.vpx"), outcome), QStringLiteral("Install taxi_l4.zip"));
        QCOMPARE(failureAdvice(QStringLiteral("/t/Other.vpx"), outcome), advice);
        setFailureAdviser({});
    }
};

LUDORA_TEST_MAIN(TestStartOutcome)
#include "test_startoutcome.moc"
