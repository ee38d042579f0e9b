#include "core/appcontext.h"
#include "dialogs/helpcontents.h"
#include "dialogs/ui/desktopopener.h"
#include "dialogs/ui/helpmenu.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace ludora;
using namespace ludora::test;

namespace {

// Starts Xvfb on a free display; empty when it is not installed or does not come up.
QString startXvfb(QProcess& xvfb)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty())
        return {};
    xvfb.start(program,
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("800x600x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!xvfb.waitForStarted(5000))
        return {};
    QByteArray out;
    while (!out.contains('\n') && xvfb.waitForReadyRead(10000))
        out += xvfb.readAllStandardOutput();
    const QByteArray number = out.trimmed();
    return number.isEmpty() ? QString() : QStringLiteral(":") + QString::fromLatin1(number);
}

} // namespace

class TestHelpContents : public QObject {
    Q_OBJECT
private:
    QList<QUrl> m_opened;

private Q_SLOTS:
    void initTestCase()
    {
        // Only the folders a test names: no installed or source-tree manual, however the test is run.
        qputenv("LUDORA_ONLY_DATA_RESOURCES", "1");
        qunsetenv("LUDORA_SHARE_DIR");
    }

    void init()
    {
        m_opened.clear();
        setDesktopUrlOpener([this](const QUrl& url) {
            m_opened << url;
            return true;
        });
    }
    void cleanup() { setDesktopUrlOpener({}); }

    void opensTheHelpFileFirst()
    {
        TestEnvironment env;
        const QString chm = env.writeFile(QStringLiteral("ludora.chm"), "ITSF");
        env.writeFile(QStringLiteral("manual/index.html"), "<html></html>");
        showHelpContents(env.ctx, nullptr);
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(chm)});
        QCOMPARE(env.prompts.count(), 0);
    }

    void elseTheHtmlManual()
    {
        TestEnvironment env;
        const QString manual = env.writeFile(QStringLiteral("manual/index.html"), "<html></html>");
        QDir().mkpath(env.path(QStringLiteral("ludora.chm"))); // a folder is not the help file
        showHelpContents(env.ctx, nullptr);
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(manual)});
    }

    void theInstalledManualWhenTheDataFolderHasNone()
    {
        TestEnvironment env;
        const QString installed = env.writeFile(QStringLiteral("share/ludora/manual/index.html"), "<html></html>");
        qputenv("LUDORA_SHARE_DIR", env.path(QStringLiteral("share/ludora")).toLocal8Bit());
        showHelpContents(env.ctx, nullptr);
        qunsetenv("LUDORA_SHARE_DIR");
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(installed)});
    }

    // No manual at all: the user is told where it is looked for.
    void neitherSaysWhereTheManualBelongs()
    {
        TestEnvironment env;
        QVERIFY(helpContentsFile(env.ctx.dataFolder).isEmpty());
        env.prompts.answerMessage(PromptAnswer::Ok);
        showHelpContents(env.ctx, nullptr);
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(env.prompts.count(), 1);
        const auto& call = env.prompts.last();
        QVERIFY(call.text.startsWith(QLatin1String("The manual was not found.")));
        QVERIFY(call.text.contains(QDir::toNativeSeparators(env.ctx.dataFolder)));
        QCOMPARE(call.icon, PromptIcon::Information);
        QCOMPARE(call.buttons, PromptButtons::Ok);
    }

    // No program takes the manual: the message names the file and how to open it.
    void aViewerThatFailsSaysWhereTheManualIs_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("how");
        QTest::newRow("help file") << "ludora.chm"
                                   << "CHM viewer";
        QTest::newRow("HTML manual") << "manual/index.html"
                                     << "web browser";
    }
    void aViewerThatFailsSaysWhereTheManualIs()
    {
        QFETCH(QString, file);
        QFETCH(QString, how);
        TestEnvironment env;
        const QString path = env.writeFile(file, "manual");
        int calls = 0;
        setDesktopUrlOpener([&](const QUrl&) {
            ++calls;
            return false;
        });
        env.prompts.answerMessage(PromptAnswer::Ok);
        showHelpContents(env.ctx, nullptr);
        QCOMPARE(calls, 1);
        QCOMPARE(env.prompts.count(), 1);
        const auto& call = env.prompts.last();
        QVERIFY(call.text.startsWith(QLatin1String("No program on this desktop opens the manual.")));
        QVERIFY(call.text.contains(QDir::toNativeSeparators(path)));
        QVERIFY(call.text.contains(how));
        QCOMPARE(call.icon, PromptIcon::Information);
    }

    // The desktop's opener runs as a process; xdg-open that starts and then finds
    // no program (status 3), or cannot run at all, brings the box that says where
    // the manual is; one that ends well brings none.
    void theOpenerProcessFailureSaysWhereTheManualIs_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("told");
        QTest::newRow("no program for the file") << QByteArray("#!/bin/sh\nexit 3\n") << true;
        QTest::newRow("not runnable") << QByteArray("#!/nonexistent/interpreter\n") << true;
        QTest::newRow("opened") << QByteArray("#!/bin/sh\nexit 0\n") << false;
    }
    void theOpenerProcessFailureSaysWhereTheManualIs()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, told);
        setDesktopUrlOpener({}); // the real opener, found on PATH
        TestEnvironment env;
        const QString manual = env.writeFile(QStringLiteral("manual/index.html"), "<html></html>");
        const QString opener = env.writeFile(QStringLiteral("bin/xdg-open"), script);
        QFile::setPermissions(opener, QFile::permissions(opener) | QFileDevice::ExeOwner);
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", env.path(QStringLiteral("bin")).toLocal8Bit() + ':' + oldPath);
        if (told)
            env.prompts.answerMessage(PromptAnswer::Ok);
        bool settled = false;
        showHelpContents(env.ctx, nullptr, [&] { settled = true; });
        qputenv("PATH", oldPath);
        QTRY_VERIFY_WITH_TIMEOUT(settled, 20000);
        QCOMPARE(env.prompts.count(), told ? 1 : 0);
        if (told) {
            const auto& call = env.prompts.last();
            QVERIFY(call.text.startsWith(QLatin1String("No program on this desktop opens the manual.")));
            QVERIFY(call.text.contains(QDir::toNativeSeparators(manual)));
            QVERIFY(call.text.contains(QUrl::fromLocalFile(manual).toString()));
        }
        LUDORA_VERIFY_PROMPTS(env.prompts);
    }

    // On a real X display the desktop's opener (xdg-open) gets the manual: here a
    // recording script stands first on PATH in its place.
    void theDesktopOpensTheManualUnderXvfb()
    {
        QProcess xvfb;
        const QString display = startXvfb(xvfb);
        if (display.isEmpty())
            QSKIP("Xvfb is not available");
        TestEnvironment env;
        const QString manual = env.writeFile(QStringLiteral("data/manual/index.html"), "<html></html>");
        const QString record = env.path(QStringLiteral("opened.txt"));
        const QString opener = env.writeFile(QStringLiteral("bin/xdg-open"),
                                             "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$RECORD.tmp\" && mv \"$RECORD.tmp\" "
                                             "\"$RECORD\"\n");
        QFile::setPermissions(opener, QFile::permissions(opener) | QFileDevice::ExeOwner);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("PATH"),
                           env.path(QStringLiteral("bin")) + QLatin1Char(':')
                               + environment.value(QStringLiteral("PATH")));
        environment.insert(QStringLiteral("RECORD"), record);
        environment.remove(QStringLiteral("BROWSER"));
        environment.remove(QStringLiteral("DEFAULT_BROWSER"));
        QProcess helper;
        helper.setProcessEnvironment(environment);
        helper.start(QStringLiteral(LUDORA_HELPOPENER), {env.path(QStringLiteral("data"))});
        QVERIFY(helper.waitForFinished(20000));
        QCOMPARE(helper.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(record), 10000);
        QFile f(record);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()).trimmed(), QUrl::fromLocalFile(manual).toString());

        xvfb.terminate();
        xvfb.waitForFinished(5000);
    }
};

LUDORA_TEST_MAIN(TestHelpContents)
#include "test_helpcontents.moc"
