// Where the standalone simulator looks for a table's files: the PinMAME
// folders in its order, its settings file, and the companion files (sidecar
// script, backglass) by table name and by folder name.

#include "standalone/pinmamefolders.h"
#include "standalone/simulatorfiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ludora;

namespace {

void put(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestSimulatorFiles : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qunsetenv("XDG_DATA_HOME");
    }

    void cleanup()
    {
        QDir(m_home.path()).removeRecursively();
        QDir().mkpath(m_home.path());
    }

    // Each row: the settings files present (path under HOME -> text), the table
    // (under HOME), and the folders expected (under HOME; "/abs" as they stand).
    void pinmameLookupOrder_data()
    {
        QTest::addColumn<QStringList>("files"); // "path=text"
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("expected");
        const QString t = QStringLiteral("Tables/MM/mm.vpx");
        QTest::newRow("no settings: the table's, then ~/.pinmame")
            << QStringList{} << t << QStringList{QStringLiteral("Tables/MM/pinmame"), QStringLiteral(".pinmame")};
        QTest::newRow("10.8.1 plugin setting")
            << QStringList{QStringLiteral(
                   ".local/share/VPinballX/10.8/VPinballX.ini=[Plugin.PinMAME]\nPinMAMEPath = /roms/pm\n")}
            << t << QStringList{QStringLiteral("Tables/MM/pinmame"), QStringLiteral("/roms/pm")};
        QTest::newRow("10.8.0 standalone setting")
            << QStringList{QStringLiteral(".vpinball/VPinballX.ini=[Standalone]\r\nPinMAMEPath=/old/pm/\r\n")} << t
            << QStringList{QStringLiteral("Tables/MM/pinmame"), QStringLiteral("/old/pm")};
        QTest::newRow("versioned folder wins over ~/.vpinball")
            << QStringList{QStringLiteral(".vpinball/VPinballX.ini=[Standalone]\nPinMAMEPath=/old\n"),
                           QStringLiteral(
                               ".local/share/VPinballX/10.8/VPinballX.ini=[Plugin.PinMAME]\nPinMAMEPath=/new\n")}
            << t << QStringList{QStringLiteral("Tables/MM/pinmame"), QStringLiteral("/new")};
        QTest::newRow("newest version folder")
            << QStringList{QStringLiteral(
                               ".local/share/VPinballX/10.8/VPinballX.ini=[Plugin.PinMAME]\nPinMAMEPath=/a\n"),
                           QStringLiteral(
                               ".local/share/VPinballX/10.10/VPinballX.ini=[Plugin.PinMAME]\nPinMAMEPath=/b\n")}
            << t << QStringList{QStringLiteral("Tables/MM/pinmame"), QStringLiteral("/b")};
        QTest::newRow("the table's own ini first")
            << QStringList{QStringLiteral(".vpinball/VPinballX.ini=[Standalone]\nPinMAMEPath=/global\n"),
                           QStringLiteral("Tables/MM/mm.ini=[Standalone]\nPinMAMEPath=/own\n")}
            << t << QStringList{QStringLiteral("Tables/MM/pinmame"), QStringLiteral("/own")};
        QTest::newRow("relative to the table's folder")
            << QStringList{QStringLiteral(".vpinball/VPinballX.ini=[Standalone]\nPinMAMEPath=./\n")} << t
            << QStringList{QStringLiteral("Tables/MM/pinmame"), QStringLiteral("Tables/MM")};
        QTest::newRow("empty setting is no setting")
            << QStringList{QStringLiteral(".vpinball/VPinballX.ini=[Standalone]\nPinMAMEPath=\n")} << t
            << QStringList{QStringLiteral("Tables/MM/pinmame"), QStringLiteral(".pinmame")};
        QTest::newRow("another section's key")
            << QStringList{QStringLiteral(".vpinball/VPinballX.ini=[Player]\nPinMAMEPath=/no\n")} << t
            << QStringList{QStringLiteral("Tables/MM/pinmame"), QStringLiteral(".pinmame")};
    }

    void pinmameLookupOrder()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, table);
        QFETCH(QStringList, expected);
        const QString home = m_home.path();
        for (const QString& f : files) {
            const qsizetype eq = f.indexOf(u'=');
            put(home + u'/' + f.left(eq), f.mid(eq + 1).toUtf8());
        }
        put(home + u'/' + table);
        QStringList want;
        for (const QString& e : expected)
            want.append(e.startsWith(u'/') ? e : QDir::cleanPath(home + u'/' + e));
        QCOMPARE(pinmameFolders(home + u'/' + table), want);
    }

    void companionFiles_data()
    {
        QTest::addColumn<QStringList>("present"); // in the table's folder
        QTest::addColumn<QString>("expected"); // file name, empty: none
        QTest::newRow("by table name") << QStringList{QStringLiteral("AFM v1.2.vbs")} << QStringLiteral("AFM v1.2.vbs");
        QTest::newRow("by folder name") << QStringList{QStringLiteral("Attack (Bally 1995).vbs")}
                                        << QStringLiteral("Attack (Bally 1995).vbs");
        QTest::newRow("table name first")
            << QStringList{QStringLiteral("AFM v1.2.vbs"), QStringLiteral("Attack (Bally 1995).vbs")}
            << QStringLiteral("AFM v1.2.vbs");
        QTest::newRow("another name is no sidecar") << QStringList{QStringLiteral("AFM v1.1.vbs")} << QString();
        QTest::newRow("a folder is no sidecar") << QStringList{QStringLiteral("AFM v1.2.vbs/")} << QString();
    }

    void companionFiles()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, expected);
        const QString folder = m_home.path() + QStringLiteral("/Attack (Bally 1995)");
        const QString table = folder + QStringLiteral("/AFM v1.2.vpx");
        put(table);
        for (const QString& p : present) {
            if (p.endsWith(u'/'))
                QDir().mkpath(folder + u'/' + p);
            else
                put(folder + u'/' + p);
        }
        QCOMPARE(companionFile(table, QStringLiteral(".vbs")),
                 expected.isEmpty() ? QString() : folder + u'/' + expected);
    }
};

LUDORA_TEST_MAIN(TestSimulatorFiles)
#include "test_simulatorfiles.moc"
