#include "maintenance/ui/maintenancemenu.h"

#include "core/appcontext.h"
#include "catalogue/dberror.h"
#include "maintenance/backup.h"
#include "maintenance/purge.h"
#include "maintenance/refreshdates.h"
#include "maintenance/resetplays.h"
#include "maintenance/ui/frmsettings.h"
#include "maintenance/ui/frmutility.h"
#include "ui/mainwindowapi.h"
#include "ui/prompts.h"

#include "core/ui/frmsplash.h"

#include <QApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>
#include <atomic>
#include <functional>

namespace ludora {

namespace {

constexpr int kDetailsPage = 3;

bool askYes(AppContext& ctx, MainWindowApi& main, const QString& text, const QString& title, PromptIcon icon)
{
    return ctx.prompts
        && ctx.prompts->message(main.mainWidget(), text, title, icon, PromptButtons::YesNo) == PromptAnswer::Yes;
}

void showDatabaseFailure(AppContext& ctx, MainWindowApi& main, const DbError& error)
{
    if (ctx.prompts)
        ctx.prompts->message(main.mainWidget(), error.description, applicationTitle(), PromptIcon::Critical,
                             PromptButtons::Ok);
}

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Below this many files the checks take no time worth showing.
constexpr int kBusyWindowFiles = 256;

// Looks at every table file: on the UI thread for a small catalogue, otherwise on a
// worker thread while the busy window counts the files and takes all input, so the
// window keeps painting and nothing else starts meanwhile.
template <typename Result>
Result checkFiles(MainWindowApi& main, const QString& status, int total,
                  const std::function<Result(std::atomic<int>*)>& work)
{
    WaitCursor wait;
    if (total < kBusyWindowFiles)
        return work(nullptr);

    frmSplash busy(main.mainWidget());
    busy.setObjectName(QStringLiteral("frmSplashMaintenance"));
    busy.lblCompanyProduct->setText(QStringLiteral("Checking:"));
    busy.setStatus(status);
    busy.setProgress(0, total);
    busy.setWindowModality(Qt::ApplicationModal);
    busy.showAndPaint();

    std::atomic<int> done{0};
    QFutureWatcher<Result> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &busy, [&] { busy.setProgress(done.load(), total); });
    tick.start(100);
    watcher.setFuture(QtConcurrent::run([&work, &done] { return work(&done); }));
    if (!watcher.isFinished())
        loop.exec();
    return watcher.result();
}

} // namespace

void purgeMissingTablesCommand(AppContext& ctx, MainWindowApi& main)
{
    if (!askYes(ctx, main,
                QStringLiteral("This function will remove all tables that cannot befound from the database\r"
                               "Use the RESET PATHS function If you have simply moved your files to a new location\r"
                               "Are you sure you want to continue?"),
                QStringLiteral("Warning"), PromptIcon::Warning))
        return;
    DbError error;
    const auto files = cataloguedFiles(*ctx.catalogue, &error);
    int removed = -1;
    if (files) {
        const QList<CataloguedFile> missing =
            checkFiles<QList<CataloguedFile>>(main, QStringLiteral("Looking for missing tables"), int(files->size()),
                                              [&files](std::atomic<int>* done) { return missingFiles(*files, done); });
        WaitCursor wait;
        removed = deleteTables(*ctx.catalogue, missing, &error);
    }
    if (removed < 0) {
        showDatabaseFailure(ctx, main, error);
        return;
    }
    main.cmdGO_Click();
}

void resetFileDatesCommand(AppContext& ctx, MainWindowApi& main)
{
    if (!askYes(ctx, main, QStringLiteral("Update all file dates?"), QStringLiteral("Update Dates"), PromptIcon::None))
        return;
    // FileDate is a date column in every catalogue this program opens: nothing to convert first.
    DbError error;
    const auto files = cataloguedFiles(*ctx.catalogue, &error);
    int changed = -1;
    if (files) {
        const QList<FileDate> dates =
            checkFiles<QList<FileDate>>(main, QStringLiteral("Reading file dates"), int(files->size()),
                                        [&files](std::atomic<int>* done) { return readFileDates(*files, done); });
        WaitCursor wait;
        changed = writeFileDates(*ctx.catalogue, dates, &error);
    }
    if (changed < 0 && ctx.prompts)
        ctx.prompts->message(main.mainWidget(), error.description, applicationTitle(), PromptIcon::None,
                             PromptButtons::Ok);
    main.cmdGO_Click();
}

void resetTimesPlayedCommand(AppContext& ctx, MainWindowApi& main)
{
    if (!askYes(ctx, main,
                QStringLiteral("This function sets the number of times played for all tables back to 0\r"
                               "Are you sure you want to continue?"),
                QStringLiteral("Warning"), PromptIcon::Warning))
        return;
    const bool clearHistory = ctx.prompts
        && ctx.prompts->message(main.mainWidget(), ClearHistoryQuestion, QStringLiteral("Warning"),
                                PromptIcon::Question, PromptButtons::YesNo)
            == PromptAnswer::Yes;
    DbError error;
    if (resetTimesPlayed(*ctx.catalogue, &error, clearHistory) < 0) {
        showDatabaseFailure(ctx, main, error);
        return;
    }
    main.cmdGO_Click();
}

void resetPathsCommand(AppContext& ctx, MainWindowApi& main)
{
    frmUtility dialog(ctx, &main, main.mainWidget());
    dialog.exec();
}

void backupDataCommand(AppContext& ctx, MainWindowApi& main)
{
    DbError error;
    bool ok = false;
    {
        WaitCursor wait;
        ok = backupCatalogue(*ctx.catalogue, backupFilePath(ctx.dataFolder), &error);
    }
    if (!ctx.prompts)
        return;
    if (ok)
        ctx.prompts->message(main.mainWidget(), backupDoneMessage(ctx.dataFolder), main.caption(),
                             PromptIcon::Information, PromptButtons::Ok);
    else
        ctx.prompts->message(main.mainWidget(), error.description, main.caption(), PromptIcon::Critical,
                             PromptButtons::Ok);
}

void setSimulatorLocationCommand(AppContext& ctx, MainWindowApi& main)
{
    frmSettings dialog(ctx, &main, main.mainWidget());
    dialog.exec();
}

void showSimulatorSettingsModeless(AppContext& ctx, QWidget* owner)
{
    static QPointer<frmSettings> open;
    if (open) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* dialog = new frmSettings(ctx, nullptr, owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(false);
    open = dialog;
    dialog->show();
}

UtilitiesMenuAvailability utilitiesMenuAvailability(int currentDetailsPage, Qt::WindowStates windowState)
{
    UtilitiesMenuAvailability a;
    a.resetPaths = a.resetFileDates = currentDetailsPage != kDetailsPage;
    a.restoreDefaultSize = !(windowState & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    return a;
}

} // namespace ludora
