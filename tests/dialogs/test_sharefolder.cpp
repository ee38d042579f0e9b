#include "core/datafolder.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace ludora;

// Where a program finds its installed share folder: from its own folder, by the
// install's layout, with nothing of the configure-time prefix.
class TestShareFolder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fromTheProgramsFolder_data()
    {
        QTest::addColumn<QString>("programDir");
        QTest::addColumn<QString>("share");
        QTest::newRow("/usr/bin") << "/usr/bin"
                                  << "/usr/share/ludora";
        QTest::newRow("a user's prefix") << "/home/me/.local/bin"
                                         << "/home/me/.local/share/ludora";
        QTest::newRow("an unpacked package") << "/tmp/x/usr/bin/"
                                             << "/tmp/x/usr/share/ludora";
        QTest::newRow("a helper in libexec") << "/opt/ludora/libexec"
                                             << "/opt/ludora/share/ludora";
        QTest::newRow("a helper in libexec/ludora") << "/usr/libexec/ludora"
                                                    << "/usr/share/ludora";
        QTest::newRow("written untidily") << "/usr//bin/../bin"
                                          << "/usr/share/ludora";
        // Not a program folder of an install: no share folder.
        QTest::newRow("a build tree") << "/home/pin/ludora/build/src"
                                      << "";
        QTest::newRow("a folder ending like bin") << "/usr/sbin"
                                                  << "";
        QTest::newRow("a folder named like bin") << "/usr/bin-old"
                                                 << "";
        QTest::newRow("nothing") << ""
                                 << "";
    }
    void fromTheProgramsFolder()
    {
        QFETCH(QString, programDir);
        QFETCH(QString, share);
        QCOMPARE(installedShareFolder(programDir), share);
    }

    // A build-tree program names its source tree in <program>.source-tree; a
    // marker that names no folder, or none at all, gives nothing.
    void buildTreeMarker()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("ludora"));
        QCOMPARE(buildSourceTree(program), QString());

        QFile marker(program + QStringLiteral(".source-tree"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.write(dir.path().toUtf8() + "\n");
        marker.close();
        QCOMPARE(buildSourceTree(program), dir.path());

        QVERIFY(marker.open(QIODevice::WriteOnly | QIODevice::Truncate));
        marker.write("/no/such/source/tree\n");
        marker.close();
        QCOMPARE(buildSourceTree(program), QString());
    }

    void theRunningProgram()
    {
        QCOMPARE(runningProgramPath(), QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    }
};

LUDORA_TEST_MAIN(TestShareFolder)
#include "test_sharefolder.moc"
