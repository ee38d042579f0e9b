// Ludora's main window program. `ludora` starts it (same arguments) when no
// command is given; it is the only program that loads the window libraries.

#include "app/entry.h"
#include "app/startup.h"
#include "app/ui/firstpaintexit.h"
#include "core/appcontext.h"
#include "core/cli.h"
#include "core/datafolder.h"
#include "core/settingsstore.h"
#include "core/ui/frmsplash.h"
#include "browser/ui/frmpinball.h"
#include "catalogue/cataloguedatabase.h"
#include "ui/prompts.h"

#include <QApplication>
#include <QIcon>
#include <QTextStream>
#include <memory>

using namespace ludora;

int main(int argc, char** argv)
{
    const GlobalOptions o = parseOptions(argc, argv);
    // Read once, then kept away from the programs the window starts.
    const QString startedFrom = programDir(argv[0]);
    qunsetenv(ProgramDirVariable);
    if (!o.error.isEmpty() || !o.command.isEmpty() || o.help || o.version) {
        QTextStream(stderr) << "ludora-window: options and commands are read by ludora (see ludora --help)" << Qt::endl;
        return CliUsage;
    }
    if (!hasDisplay()) {
        QTextStream(stderr) << noDisplayMessage() << Qt::endl;
        return CliFailed;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LUDORA"));
    // No display name: Qt would add " — Ludora" to every window title.
    QApplication::setDesktopFileName(QStringLiteral("ludora"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/ludora.svg")));

    QtPrompts prompts;
    const DataFolder folder = resolveDataFolder(o.dataDir, startedFrom);
    SettingsStore settings;
    CatalogueDatabase db;
    Clock clock;
    AppContext ctx = makeContext(folder, settings, clock, &prompts);

    StartupFailure failure;
    // While another copy holds the catalogue for an upgrade, the busy window says so.
    std::unique_ptr<frmSplash> waitWindow;
    const auto waiting = [&waitWindow](const QString& message) {
        if (!waitWindow) {
            waitWindow = std::make_unique<frmSplash>();
            waitWindow->setStatus(message);
            waitWindow->showAndPaint();
        }
        QApplication::processEvents();
    };
    // A folder named with --data-dir that holds no catalogue yet (a second one for
    // the cabinet): offered a new empty one there.
    const auto offerNew = [&prompts](const QString& path) {
        return prompts.message(
                   nullptr,
                   QStringLiteral("There is no catalogue at\r%1\rCreate a new empty catalogue there?").arg(path),
                   applicationTitle(), PromptIcon::Question, PromptButtons::YesNo)
            == PromptAnswer::Yes;
    };
    const bool started = runStartup(ctx, db, settings, folder.isDefault, &failure, waiting, offerNew);
    waitWindow.reset();
    if (!started) {
        prompts.message(nullptr, failure.message, applicationTitle(), PromptIcon::None, PromptButtons::Ok);
        return 1;
    }

    frmPinball window(ctx);
    window.load();
    exitAfterFirstPaintWhenAsked(window);
    window.show();
    return app.exec();
}
