// The ROM names a script gives PinMAME, and whether it starts PinMAME at all:
// real scripts and the forms that trip a plain text search.

#include "gamedatabuilder.h"
#include "standalone/romnames.h"
#include "support/testmain.h"

#include <QTest>

using namespace ludora;
using namespace ludora::test;

class TestRomNames : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void realScripts_data()
    {
        QTest::addColumn<QString>("sample");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("Const cGameName") << QStringLiteral("0d6d2cb54edd.vbs.original") << true
                                         << QStringList{QStringLiteral("hvymetal")};
        QTest::newRow("one Const of several")
            << QStringLiteral("3c12ae4cb433.vbs.original") << true << QStringList{QStringLiteral("barbwire")};
        QTest::newRow("picked by Select Case") << QStringLiteral("8af8043d62d8.vbs.original") << true
                                               << QStringList{QStringLiteral("tz_94ch"), QStringLiteral("tz_94h")};
        QTest::newRow(".GameName from an option variable")
            << QStringLiteral("0a716d687b71.vbs.original") << true
            << QStringList{QStringLiteral("playboys"), QStringLiteral("playboyf"), QStringLiteral("playboyg"),
                           QStringLiteral("playboyi"), QStringLiteral("playboyl")};
        QTest::newRow("electro-mechanical with the shared loader")
            << QStringLiteral("3b7c854c4e8e.vbs.original") << false << QStringList{QStringLiteral("STLE")};
        QTest::newRow("electro-mechanical")
            << QStringLiteral("0c75dddb6744.vbs.original") << false << QStringList{QStringLiteral("Skylab1974")};
    }

    void realScripts()
    {
        QFETCH(QString, sample);
        QFETCH(bool, loads);
        QFETCH(QStringList, names);
        const QByteArray script = sampleScript(sample);
        QVERIFY(!script.isEmpty());
        QCOMPARE(scriptLoadsPinmame(script), loads);
        QCOMPARE(romNamesInScript(script), names);
    }

    void codeNotComments_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QStringList>("names");
        const auto one = [](const char* n) { return QStringList{QString::fromLatin1(n)}; };
        QTest::newRow("comment") << QByteArray("'Const cGameName = \"old\"\r\nConst cGameName = \"new\"\r\n")
                                 << one("new");
        QTest::newRow("Rem") << QByteArray("Rem cGameName = \"old\"\r\ncGameName = \"new\"\r\n") << one("new");
        QTest::newRow("comment after code") << QByteArray("cGameName = \"a\" ' cGameName = \"b\"\n") << one("a");
        QTest::newRow("inside a string") << QByteArray("MsgBox \"cGameName = \"\"x\"\"\"\ncGameName=\"y\"\n")
                                         << one("y");
        QTest::newRow("a comparison is no assignment")
            << QByteArray("If cGameName = \"abc\" Then x = 1\r\nConst cGameName=\"def\"\r\n") << one("def");
        QTest::newRow("If Then Else") << QByteArray("If UseFree Then cGameName = \"f\" Else cGameName = \"g\"\n")
                                      << QStringList{QStringLiteral("f"), QStringLiteral("g")};
        QTest::newRow("Controller.GameName") << QByteArray(
            "Set Controller = CreateObject(\"VPinMAME.Controller\")\r\nController.GameName = \"mm_109c\"\r\n")
                                             << one("mm_109c");
        QTest::newRow("With block") << QByteArray("With Controller\n  .GameName = \"afm_113b\"\nEnd With\n")
                                    << one("afm_113b");
        QTest::newRow("an expression is no name") << QByteArray("cGameName = \"a\" & suffix\n") << QStringList{};
        QTest::newRow("another object's name") << QByteArray("B2S.B2SName = \"x\"\nx.Name = \"y\"\n") << QStringList{};
        QTest::newRow("case and repeats") << QByteArray("CGAMENAME = \"t\"\ncgamename = \"T\"\n") << one("t");
        QTest::newRow("continued line") << QByteArray("Const a = 1, _\r\n  cGameName = \"cont\"\r\n") << one("cont");
        // The words many times over on one long line and on a long chain of
        // joined lines: each statement is read once (bench: any script in one pass).
        QByteArray longLine = "cGameName = \"long\"";
        QByteArray chain = "cGameName = \"chain\"";
        for (int i = 0; i < 20000; ++i) {
            longLine += ": x = \"GameName\"";
            chain += " _\r\n & \"loadvpm gamename\"";
        }
        QTest::newRow("one long line") << QByteArray(longLine + "\r\n") << one("long");
        QTest::newRow("a long chain of joined lines") << QByteArray(chain + "\r\n") << QStringList{};
    }

    void codeNotComments()
    {
        QFETCH(QByteArray, script);
        QFETCH(QStringList, names);
        QCOMPARE(romNamesInScript(script), names);
    }

    void loadsPinmame_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("loads");
        QTest::newRow("LoadVPM call") << QByteArray("LoadVPM \"01560000\", \"S11.VBS\", 3.26\n") << true;
        QTest::newRow("creates the controller")
            << QByteArray("Set Controller = CreateObject(\"VPinMAME.Controller\")\n") << true;
        QTest::newRow("only in a comment") << QByteArray("' LoadVPM \"1\", \"x.vbs\", 1\n") << false;
        QTest::newRow("only defined") << QByteArray("Sub LoadVPM(a, b, c)\nEnd Sub\n") << false;
        QTest::newRow("nothing") << QByteArray("Sub Table1_Init\nEnd Sub\n") << false;
    }

    void loadsPinmame()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, loads);
        QCOMPARE(scriptLoadsPinmame(script), loads);
    }
};

LUDORA_TEST_MAIN(TestRomNames)
#include "test_romnames.moc"
