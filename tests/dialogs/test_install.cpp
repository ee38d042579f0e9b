#include "dialogs/helpcontents.h"
#include "support/ludoraprocess.h"
#include "support/testmain.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

using ludora::test::LudoraRun;
using ludora::test::runProgram;

// What a program wrote, for a failure's message and for checking a tool's verdict.
QString output(const LudoraRun& r)
{
    return r.finished ? r.out + r.err : QStringLiteral("did not finish: ") + r.err;
}

} // namespace

// Installs the build into a scratch folder (DESTDIR) and checks what a desktop
// and a software centre will find there.
class TestInstall : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dest;
    QString m_prefix;   // m_dest + /usr

    QString installed(const QString& relative) const { return m_prefix + QLatin1Char('/') + relative; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dest.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DESTDIR"), m_dest.path());
        const LudoraRun r = runProgram(QStringLiteral(LUDORA_CMAKE_COMMAND),
                                       {QStringLiteral("--install"), QStringLiteral(LUDORA_BINARY_DIR),
                                        QStringLiteral("--prefix"), QStringLiteral("/usr")},
                                       env, 120000);
        QVERIFY2(r.exitCode == 0, qPrintable(output(r)));
        m_prefix = m_dest.path() + QStringLiteral("/usr");
    }

    void installsTheFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("binary") << "bin/ludora";
        QTest::newRow("window program") << "libexec/ludora/ludora-window";
        QTest::newRow("desktop entry") << "share/applications/ludora.desktop";
        QTest::newRow("metainfo") << "share/metainfo/io.github.ludora.Ludora.metainfo.xml";
        QTest::newRow("scalable icon") << "share/icons/hicolor/scalable/apps/ludora.svg";
        QTest::newRow("manual") << "share/ludora/manual/index.html";
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
            const QString name = QStringLiteral("share/icons/hicolor/%1x%1/apps/ludora.png").arg(size);
            QTest::newRow(qPrintable(name)) << name;
        }
        const QDir sounds(QStringLiteral(LUDORA_SOURCE_DIR "/resources/sounds"));
        for (const QString& wav : sounds.entryList({QStringLiteral("*.wav")}, QDir::Files))
            QTest::newRow(qPrintable(wav)) << QStringLiteral("share/ludora/") + wav;
    }
    void installsTheFiles()
    {
        QFETCH(QString, file);
        QVERIFY2(QFileInfo(installed(file)).isFile(), qPrintable(file));
    }

    void iconsHaveTheirSizes()
    {
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
            const QImage icon(installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/ludora.png").arg(size)));
            QCOMPARE(icon.size(), QSize(size, size));
            QVERIFY(icon.hasAlphaChannel());
            // Transparent corners, an opaque middle: a rendered icon, not a blank square.
            QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
            QCOMPARE(qAlpha(icon.pixel(size / 2, size / 2)), 255);
        }
    }

    void desktopEntryIsValid()
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        QVERIFY2(!tool.isEmpty(), "desktop-file-validate is missing: run scripts/install-deps");
        const QString file = installed(QStringLiteral("share/applications/ludora.desktop"));
        const LudoraRun r = runProgram(tool, {file});
        QVERIFY2(r.exitCode == 0 && output(r).trimmed().isEmpty(), qPrintable(output(r)));

        // It starts what was installed and shows the icon that was installed.
        QSettings entry(file, QSettings::IniFormat);
        entry.beginGroup(QStringLiteral("Desktop Entry"));
        QCOMPARE(entry.value(QStringLiteral("Exec")).toString(), QStringLiteral("ludora"));
        QVERIFY(QFileInfo(installed(QStringLiteral("bin/") + entry.value(QStringLiteral("Exec")).toString())).isExecutable());
        QCOMPARE(entry.value(QStringLiteral("Icon")).toString(), QStringLiteral("ludora"));
    }

    void metainfoIsValid()
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
        QVERIFY2(!tool.isEmpty(), "appstreamcli is missing: run scripts/install-deps");
        const QString file = installed(QStringLiteral("share/metainfo/io.github.ludora.Ludora.metainfo.xml"));
        const LudoraRun r = runProgram(tool, {QStringLiteral("validate"), QStringLiteral("--no-net"), file});
        QVERIFY2(r.exitCode == 0, qPrintable(output(r)));
        QVERIFY2(!output(r).contains(QLatin1String("E: ")) && !output(r).contains(QLatin1String("W: ")), qPrintable(output(r)));

        QFile xml(file);
        QVERIFY(xml.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(xml.readAll());
        QVERIFY(text.contains(QLatin1String("<launchable type=\"desktop-id\">ludora.desktop</launchable>")));
        QVERIFY(text.contains(QLatin1String("<release version=\"" LUDORA_VERSION "\"")));
    }

    void installedProgramPrintsItsVersion()
    {
        const LudoraRun r = runProgram(installed(QStringLiteral("bin/ludora")), {QStringLiteral("--version")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(output(r).trimmed(), QStringLiteral("ludora " LUDORA_VERSION));
    }

    // The program looks for its manual and sounds in LUDORA_SHARE_DIR: the same
    // folder, relative to the prefix, as the files were installed to.
    void installedWhereTheProgramLooks()
    {
        const QString share = QStringLiteral(LUDORA_SHARE_DIR);
        QVERIFY2(share.endsWith(QLatin1String("/share/ludora")), qPrintable(share));
        QVERIFY(QFileInfo(installed(QStringLiteral("share/ludora/") + ludora::ManualIndexName)).isFile());
    }

    // Every page of the installed manual links only to pages and pictures that were installed with it.
    void manualLinksResolve()
    {
        const QString root = installed(QStringLiteral("share/ludora/manual"));
        const QRegularExpression ref(QStringLiteral("(?:href|src)=\"([^\"#]*)(#[^\"]*)?\""));
        int pages = 0;
        QDirIterator it(root, {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString page = it.next();
            ++pages;
            QFile f(page);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(f.readAll());
            for (auto m = ref.globalMatch(html); m.hasNext();) {
                const QString target = m.next().captured(1);
                if (target.isEmpty() || target.contains(QLatin1Char(':')))
                    continue;   // an anchor on the same page, or a web or mail address
                const QString resolved = QFileInfo(page).absoluteDir().filePath(target);
                QVERIFY2(QFileInfo(resolved).isFile(), qPrintable(page + QStringLiteral(": ") + target));
            }
        }
        QVERIFY(pages >= 1);
    }
};

LUDORA_TEST_MAIN(TestInstall)
#include "test_install.moc"
