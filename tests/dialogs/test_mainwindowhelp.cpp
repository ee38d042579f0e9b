#include "core/appcontext.h"
#include "browser/ui/frmpinball.h"
#include "dialogs/ui/desktopopener.h"
#include "dialogs/ui/frmabout.h"
#include "support/testenv.h"
#include "support/testmain.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

using namespace ludora;
using namespace ludora::test;

namespace {

// The entry of the main window's Help menu with that caption, or null.
QAction* helpEntry(frmPinball& window, const QString& caption)
{
    for (QAction* menu : window.menuBar()->actions()) {
        if (menu->text() != QLatin1String("&Help") || !menu->menu())
            continue;
        for (QAction* entry : menu->menu()->actions())
            if (entry->text() == caption)
                return entry;
    }
    return nullptr;
}

} // namespace

// The Help menu of the real main window reaches the About box and the manual.
class TestMainWindowHelp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { setDesktopUrlOpener({}); }

    void contentsOpensTheManual()
    {
        TestEnvironment env;
        const QString manual = env.writeFile(QStringLiteral("manual/index.html"), "<html></html>");
        QList<QUrl> opened;
        setDesktopUrlOpener([&](const QUrl& url) {
            opened << url;
            return true;
        });
        frmPinball window(env.ctx);
        QAction* contents = helpEntry(window, QStringLiteral("&Contents"));
        QVERIFY(contents && contents->isEnabled());
        contents->trigger();
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(manual)});
    }

    void aboutShowsTheAboutBoxOwnedByTheMainWindow()
    {
        TestEnvironment env;
        frmPinball window(env.ctx);
        QAction* about = helpEntry(window, QStringLiteral("&About"));
        QVERIFY(about && about->isEnabled());
        QString title;
        QString version;
        QWidget* owner = nullptr;
        bool modal = false;
        // Looks at the modal box from inside its own event loop, then closes it;
        // anything else that comes up modal is closed too, so the test never hangs.
        QTimer poll;
        int tries = 0;
        QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
            QWidget* modalWidget = QApplication::activeModalWidget();
            if (!modalWidget) {
                if (++tries > 500)
                    poll.stop();
                return;
            }
            poll.stop();
            if (auto* box = qobject_cast<frmAbout*>(modalWidget)) {
                title = box->windowTitle();
                version = box->lblVersion->text();
                owner = box->parentWidget();
                modal = box->isModal();
                box->cmdOK_Click();
            } else {
                modalWidget->close();
            }
        });
        poll.start(10);
        about->trigger();
        QCOMPARE(title, QStringLiteral("About Ludora"));
        QCOMPARE(version, QStringLiteral("Version 1.6.2"));
        QCOMPARE(owner, &window);
        QVERIFY(modal);
    }
};

LUDORA_TEST_MAIN(TestMainWindowHelp)
#include "test_mainwindowhelp.moc"
