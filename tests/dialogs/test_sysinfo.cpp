#include "dialogs/keyvaluesource.h"
#include "dialogs/sysinfo.h"
#include "support/testmain.h"

#include <QFile>
#include <QTemporaryDir>

using namespace ludora;

namespace {

const QString ToolKey = QStringLiteral("SOFTWARE\\Tools");

// Writes an executable shell script that records nothing; it only has to exist.
QString makeProgram(const QString& folder, const QString& name)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("#!/bin/sh\nexit 0\n");
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}

struct RecordingStarter {
    QStringList started;
    bool succeed = true;
    ProgramStarter starter()
    {
        return [this](const QString& program) {
            started.append(program);
            return succeed;
        };
    }
};

} // namespace

class TestSysInfo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void getKeyValueReadsTexts_data()
    {
        QTest::addColumn<quint32>("type");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("expected");

        using namespace KeyValueTypes;
        QTest::newRow("length counts the terminating NUL")
            << Text << QByteArray("C:\\msinfo32.exe\0", 16) << QStringLiteral("C:\\msinfo32.exe");
        QTest::newRow("length without a NUL")
            << Text << QByteArray("/usr/bin/hardinfo") << QStringLiteral("/usr/bin/hardinfo");
        QTest::newRow("only the last NUL goes") << Text << QByteArray("ab\0\0", 4) << QStringLiteral("ab") + QChar(0);
        QTest::newRow("a NUL inside stays")
            << Text << QByteArray("a\0b", 3) << QStringLiteral("a") + QChar(0) + QLatin1Char('b');
        QTest::newRow("empty value") << Text << QByteArray() << QString();
        QTest::newRow("a lone NUL") << Text << QByteArray("\0", 1) << QString();
        QTest::newRow("blanks kept") << Text << QByteArray(" x \0", 4) << QStringLiteral(" x ");
        QTest::newRow("UTF-8 text") << Text << QByteArray("/opt/\xd0\xb8\xd0\xbd\xd1\x84\xd0\xbe\0", 14)
                                    << QString::fromUtf8("/opt/\xd0\xb8\xd0\xbd\xd1\x84\xd0\xbe");
        QTest::newRow("text with references")
            << ExpandText << QByteArray("%HOME%/x\0", 9) << QStringLiteral("%HOME%/x");
        QTest::newRow("a number") << Number << QByteArray("\x2a\x01\0\0", 4) << QStringLiteral("298");
        QTest::newRow("bytes") << Binary << QByteArray("\x01\xff", 2) << QStringLiteral("01ff");
        QTest::newRow("fills the buffer") << Text << QByteArray(1024, 'x') << QString(1024, QLatin1Char('x'));
    }
    void getKeyValueReadsTexts()
    {
        QFETCH(quint32, type);
        QFETCH(QByteArray, data);
        QFETCH(QString, expected);
        MemoryKeyValueSource source;
        source.setValue(KeyRoots::LocalMachine, ToolKey, QStringLiteral("PATH"), KeyValue{type, data});
        QString value = QStringLiteral("left over");
        QVERIFY(GetKeyValue(source, KeyRoots::LocalMachine, ToolKey, QStringLiteral("PATH"), value));
        QCOMPARE(value, expected);
    }

    void getKeyValueFailsWithEmptyText_data()
    {
        QTest::addColumn<quint32>("root");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::newRow("no such key") << KeyRoots::LocalMachine << QStringLiteral("SOFTWARE\\Other")
                                     << QStringLiteral("PATH");
        QTest::newRow("another root") << KeyRoots::CurrentUser << ToolKey << QStringLiteral("PATH");
        QTest::newRow("no such value") << KeyRoots::LocalMachine << ToolKey << QStringLiteral("MSINFO");
        QTest::newRow("longer than the buffer") << KeyRoots::LocalMachine << ToolKey << QStringLiteral("LONG");
    }
    void getKeyValueFailsWithEmptyText()
    {
        QFETCH(quint32, root);
        QFETCH(QString, key);
        QFETCH(QString, name);
        MemoryKeyValueSource source;
        source.setText(KeyRoots::LocalMachine, ToolKey, QStringLiteral("PATH"), QStringLiteral("/bin/true"));
        // 1024 characters and the NUL: one byte more than the buffer holds.
        source.setText(KeyRoots::LocalMachine, ToolKey, QStringLiteral("LONG"), QString(1024, QLatin1Char('y')));
        QString value = QStringLiteral("left over");
        QVERIFY(!GetKeyValue(source, root, key, name, value));
        QVERIFY(value.isEmpty());
    }

    void keysAndNamesIgnoreLetterCase()
    {
        MemoryKeyValueSource source;
        source.setText(KeyRoots::LocalMachine, MsInfoKey, MsInfoPathValue, QStringLiteral("/bin/x"));
        QString value;
        QVERIFY(GetKeyValue(source, KeyRoots::LocalMachine, QStringLiteral("software\\microsoft\\SHARED TOOLS\\msinfo"),
                            QStringLiteral("path"), value));
        QCOMPARE(value, QStringLiteral("/bin/x"));
    }

    // The launcher's two look-ups, in order, with the file test only on the second.
    void startSysInfoOrder_data()
    {
        QTest::addColumn<QString>("first"); // MSINFO / PATH; "-" absent, "@" an existing program
        QTest::addColumn<QString>("second"); // Shared Tools Location / MSINFO
        QTest::addColumn<bool>("startSucceeds");
        QTest::addColumn<QString>("expectedTried"); // "" none
        QTest::addColumn<bool>("expectedStarted");

        QTest::newRow("first value, started as it stands") << "/nowhere/msinfo"
                                                           << "@" << true << "/nowhere/msinfo" << true;
        QTest::newRow("first value, start fails") << "/nowhere/msinfo"
                                                  << "@" << false << "/nowhere/msinfo" << false;
        QTest::newRow("second value with its file") << "-"
                                                    << "@" << true << "@" << true;
        QTest::newRow("second value, file missing") << "-"
                                                    << "/nowhere/hardinfo" << true << "" << false;
        QTest::newRow("second value names a folder") << "-"
                                                     << "/tmp" << true << "" << false;
        QTest::newRow("second value, start fails") << "-"
                                                   << "@" << false << "@" << false;
        QTest::newRow("neither") << "-"
                                 << "-" << true << "" << false;
    }
    void startSysInfoOrder()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, startSucceeds);
        QFETCH(QString, expectedTried);
        QFETCH(bool, expectedStarted);

        QTemporaryDir dir;
        const QString program = makeProgram(dir.path(), QStringLiteral("sysinfo-tool"));
        auto resolve = [&](QString v) { return v == QLatin1String("@") ? program : v; };
        first = resolve(first);
        second = resolve(second);
        expectedTried = resolve(expectedTried);

        MemoryKeyValueSource source;
        if (first != QLatin1String("-"))
            source.setText(KeyRoots::LocalMachine, MsInfoKey, MsInfoPathValue, first);
        if (second != QLatin1String("-"))
            source.setText(KeyRoots::LocalMachine, MsInfoLocationKey, MsInfoLocationValue, second);

        RecordingStarter recorder;
        recorder.succeed = startSucceeds;
        const SysInfoLaunch launch = launchSystemInformation(source, recorder.starter());
        QCOMPARE(launch.started, expectedStarted);
        QCOMPARE(recorder.started, expectedTried.isEmpty() ? QStringList() : QStringList{expectedTried});
    }

    // This platform's registry: the SYSINFO setting when it names a program, then
    // the first common tool on the search path, in the list's order.
    void systemSourceFindsTheTools()
    {
        QTemporaryDir early;
        QTemporaryDir late;
        const QStringList programs = systemInformationPrograms();
        QVERIFY(programs.size() >= 3);
        // The later list entry stands earlier on the path: the list's order wins.
        makeProgram(early.path(), programs.at(2));
        const QString preferred = makeProgram(late.path(), programs.at(0));
        const QString chosen = makeProgram(early.path(), QStringLiteral("my-sysinfo"));
        const QStringList path{early.path(), late.path()};

        QString value;
        const MemoryKeyValueSource byName = systemKeyValueSource(QStringLiteral("my-sysinfo"), path);
        QVERIFY(GetKeyValue(byName, KeyRoots::LocalMachine, MsInfoKey, MsInfoPathValue, value));
        QCOMPARE(value, chosen);
        QVERIFY(GetKeyValue(byName, KeyRoots::LocalMachine, MsInfoLocationKey, MsInfoLocationValue, value));
        QCOMPARE(value, preferred);

        const MemoryKeyValueSource byPath = systemKeyValueSource(chosen, path);
        QVERIFY(GetKeyValue(byPath, KeyRoots::LocalMachine, MsInfoKey, MsInfoPathValue, value));
        QCOMPARE(value, chosen);

        // A setting that names nothing runnable is not offered; the common tool is.
        for (const QString& bad : {QString(), QStringLiteral("no-such-tool"), QStringLiteral("/nowhere/tool"),
                                   early.path(), QStringLiteral("relative/tool")}) {
            const MemoryKeyValueSource source = systemKeyValueSource(bad, path);
            QVERIFY2(!GetKeyValue(source, KeyRoots::LocalMachine, MsInfoKey, MsInfoPathValue, value), qPrintable(bad));
            RecordingStarter recorder;
            QVERIFY(launchSystemInformation(source, recorder.starter()).started);
            QCOMPARE(recorder.started, QStringList{preferred});
        }

        // A file that is not executable is not a program.
        QFile plain(early.path() + QStringLiteral("/plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QVERIFY(!GetKeyValue(systemKeyValueSource(plain.fileName(), path), KeyRoots::LocalMachine, MsInfoKey,
                             MsInfoPathValue, value));

        // Nothing installed: nothing registered, nothing started.
        QTemporaryDir empty;
        const MemoryKeyValueSource none = systemKeyValueSource(QString(), {empty.path()});
        RecordingStarter recorder;
        QVERIFY(!launchSystemInformation(none, recorder.starter()).started);
        QVERIFY(recorder.started.isEmpty());
    }

    void startsARealProgramDetached()
    {
        QTemporaryDir dir;
        const QString marker = dir.filePath(QStringLiteral("ran"));
        const QString program = dir.filePath(QStringLiteral("tool"));
        QFile f(program);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        QVERIFY(startProgramDetached(program));
        QTRY_VERIFY(QFile::exists(marker));
        QVERIFY(!startProgramDetached(dir.filePath(QStringLiteral("missing"))));
    }
};

LUDORA_TEST_MAIN(TestSysInfo)
#include "test_sysinfo.moc"
