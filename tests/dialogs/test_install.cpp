#include "dialogs/helpcontents.h"
#include "support/ludoraprocess.h"
#include "support/tablefilewriter.h"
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
    QString m_prefix; // m_dest + /usr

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
        QTest::newRow("tools program") << "libexec/ludora/ludora-tools";
        QTest::newRow("desktop entry") << "share/applications/ludora.desktop";
        QTest::newRow("metainfo") << "share/metainfo/io.github.ludora.Ludora.metainfo.xml";
        QTest::newRow("scalable icon") << "share/icons/hicolor/scalable/apps/ludora.svg";
        QTest::newRow("manual") << "share/ludora/manual/index.html";
        QTest::newRow("manual page") << "share/man/man1/ludora.1.gz";
        QTest::newRow("bash completion") << "share/bash-completion/completions/ludora";
        QTest::newRow("copyright") << "share/doc/ludora/copyright";
        QTest::newRow("changelog") << "share/doc/ludora/changelog.gz";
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
        QVERIFY(QFileInfo(installed(QStringLiteral("bin/") + entry.value(QStringLiteral("Exec")).toString()))
                    .isExecutable());
        QCOMPARE(entry.value(QStringLiteral("Icon")).toString(), QStringLiteral("ludora"));
    }

    void metainfoIsValid()
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
        QVERIFY2(!tool.isEmpty(), "appstreamcli is missing: run scripts/install-deps");
        const QString file = installed(QStringLiteral("share/metainfo/io.github.ludora.Ludora.metainfo.xml"));
        const LudoraRun r = runProgram(tool, {QStringLiteral("validate"), QStringLiteral("--no-net"), file});
        QVERIFY2(r.exitCode == 0, qPrintable(output(r)));
        QVERIFY2(!output(r).contains(QLatin1String("E: ")) && !output(r).contains(QLatin1String("W: ")),
                 qPrintable(output(r)));

        QFile xml(file);
        QVERIFY(xml.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(xml.readAll());
        QVERIFY(text.contains(QLatin1String("<launchable type=\"desktop-id\">ludora.desktop</launchable>")));
        QVERIFY(text.contains(QLatin1String("<release version=\"" LUDORA_VERSION "\"")));
        QVERIFY(text.contains(QLatin1String("<content_rating type=\"oars-1.1\"")));
        // The screenshots are the manual's own pictures, at their real sizes.
        const QRegularExpression shot(QStringLiteral(
            "<image type=\"source\" width=\"(\\d+)\" height=\"(\\d+)\">https://[^<]+/([a-z-]+\\.png)</image>"));
        QStringList pictures;
        for (auto m = shot.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            const QImage picture(QStringLiteral(LUDORA_SOURCE_DIR "/docs/manual/images/") + match.captured(3));
            QVERIFY2(!picture.isNull(), qPrintable(match.captured(3)));
            QCOMPARE(picture.size(), QSize(match.captured(1).toInt(), match.captured(2).toInt()));
            pictures << match.captured(3);
        }
        QCOMPARE(pictures, (QStringList{QStringLiteral("main-window.png"), QStringLiteral("main-details.png")}));
    }

    void installedProgramPrintsItsVersion()
    {
        const LudoraRun r = runProgram(installed(QStringLiteral("bin/ludora")), {QStringLiteral("--version")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(output(r).trimmed(), QStringLiteral("ludora " LUDORA_VERSION));
    }

    // The installed program hands a command that reads table files to the
    // installed ludora-tools, found from its own place.
    void installedProgramRunsTheToolsCommands()
    {
        QTemporaryDir scratch;
        const QString table = scratch.filePath(QStringLiteral("installed.vpt"));
        QVERIFY(ludora::test::TableFileWriter()
                    .info(QStringLiteral("TableName"), QStringLiteral("Installed"))
                    .write(table));
        const LudoraRun r = runProgram(installed(QStringLiteral("bin/ludora")), {QStringLiteral("info"), table});
        QVERIFY2(r.exitCode == 0, qPrintable(output(r)));
        QVERIFY2(r.out.contains(QLatin1String("Installed")), qPrintable(output(r)));
    }

    // The installed program finds its share folder beside its own prefix, wherever
    // that prefix went: here the scratch folder, not /usr it was installed for, and
    // never the source tree it was built from. The build's program, which was never
    // installed, finds the source tree's manual.
    void findsTheShareFolderBesideItself()
    {
        QTemporaryDir data;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("LUDORA_ONLY_DATA_RESOURCES"));
        env.remove(QStringLiteral("LUDORA_SHARE_DIR"));
        env.remove(QStringLiteral("LUDORA_HOME"));
        const QStringList args{QStringLiteral("--data-dir"), data.path(), QStringLiteral("manual")};

        const LudoraRun installedRun = runProgram(installed(QStringLiteral("bin/ludora")), args, env);
        QVERIFY2(installedRun.exitCode == 0, qPrintable(output(installedRun)));
        const QString expected =
            QFileInfo(installed(QStringLiteral("share/ludora/") + ludora::ManualIndexName)).canonicalFilePath();
        QVERIFY(!expected.isEmpty());
        QCOMPARE(QFileInfo(installedRun.out.trimmed()).canonicalFilePath(), expected);
        QVERIFY(!QFileInfo::exists(installed(QStringLiteral("bin/ludora.source-tree"))));

        const LudoraRun buildRun = runProgram(QStringLiteral(LUDORA_EXECUTABLE), args, env);
        QVERIFY2(buildRun.exitCode == 0, qPrintable(output(buildRun)));
        QCOMPARE(QFileInfo(buildRun.out.trimmed()).canonicalFilePath(),
                 QFileInfo(QStringLiteral(LUDORA_SOURCE_DIR "/docs/") + ludora::ManualIndexName).canonicalFilePath());

        // Copied elsewhere, the installed tree finds its own share folder there.
        QTemporaryDir elsewhere;
        const QString copy = elsewhere.filePath(QStringLiteral("opt"));
        QCOMPARE(runProgram(QStringLiteral("cp"), {QStringLiteral("-a"), m_prefix, copy}).exitCode, 0);
        const LudoraRun copyRun = runProgram(copy + QStringLiteral("/bin/ludora"), args, env);
        QCOMPARE(QFileInfo(copyRun.out.trimmed()).canonicalFilePath(),
                 QFileInfo(copy + QStringLiteral("/share/ludora/") + ludora::ManualIndexName).canonicalFilePath());
    }

    // The manual page is the built page, compressed without a name or time inside
    // (the same page gives the same file), and names this version.
    void manualPageIsCompressedCleanly()
    {
        QFile gz(installed(QStringLiteral("share/man/man1/ludora.1.gz")));
        QVERIFY(gz.open(QIODevice::ReadOnly));
        const QByteArray header = gz.read(10);
        QCOMPARE(header.left(2), QByteArray("\x1f\x8b"));
        QCOMPARE(header.at(3) & 0x08, 0); // no file name
        QCOMPARE(header.mid(4, 4), QByteArray(4, '\0')); // no time stamp
        const LudoraRun page = runProgram(QStringLiteral("gzip"), {QStringLiteral("-dc"), gz.fileName()});
        QCOMPARE(page.exitCode, 0);
        QFile built(QStringLiteral(LUDORA_BINARY_DIR "/ludora.1"));
        QVERIFY(built.open(QIODevice::ReadOnly));
        QCOMPARE(page.out, QString::fromUtf8(built.readAll()));
        QVERIFY(page.out.contains(QLatin1String("\"Ludora " LUDORA_VERSION "\"")));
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
                    continue; // an anchor on the same page, or a web or mail address
                const QString resolved = QFileInfo(page).absoluteDir().filePath(target);
                QVERIFY2(QFileInfo(resolved).isFile(), qPrintable(page + QStringLiteral(": ") + target));
            }
        }
        QVERIFY(pages >= 1);
    }
};

LUDORA_TEST_MAIN(TestInstall)
#include "test_install.moc"
