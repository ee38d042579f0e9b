#include "app/startup.h"

#include "core/appcontext.h"
#include "core/settingsstore.h"
#include "core/usersettings.h"
#include "catalogue/statements.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/dberror.h"
#include "catalogue/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace ludora {

namespace {

QString accessFileMessage(const QString& path)
{
    return QStringLiteral(
               "The catalogue %1 is a Microsoft Access database from the Windows version of the program.\r"
               "Ludora keeps its catalogue in SQLite and cannot read Access files; the file was left untouched.\r"
               "Start Ludora with another data folder (--data-dir) and scan your tables again.")
        .arg(path);
}

constexpr int kSqliteBusy = 5; // SQLITE_BUSY
constexpr int kBusyTimeoutMs = 5000;
constexpr int kWaitStepMs = 200;

bool isBusy(const DbError& error)
{
    return (error.number & 0xff) == kSqliteBusy;
}

// Brings an older catalogue up to date. What is missing is found by reading, so an
// up-to-date catalogue never asks for the write lock and a second copy of the
// program starts at once while another one writes. When there is work and another
// copy holds the lock, the start waits for it, saying so, rather than going on
// without the columns for the whole run.
void upgradeCatalogue(CatalogueDatabase& db, const QDate& today, const StartupWaiting& waiting)
{
    if (db.isReadOnly() || pendingUpgrade(db).isEmpty())
        return;
    DbError error;
    db.setBusyTimeout(0);
    bool locked = db.beginTransaction(&error);
    if (!locked && isBusy(error)) {
        const QString message = QStringLiteral("Another copy of Ludora is writing to the catalogue %1; waiting for it "
                                               "to finish before bringing the catalogue up to date...")
                                    .arg(db.path());
        if (!waiting)
            QTextStream(stderr) << message << Qt::endl;
        // Short tries, so a window that waits keeps painting between them.
        db.setBusyTimeout(kWaitStepMs);
        do {
            if (waiting)
                waiting(message);
            locked = db.beginTransaction(&error);
        } while (!locked && isBusy(error));
    }
    db.setBusyTimeout(kBusyTimeoutMs);
    if (!locked)
        return; // as before: a failing upgrade is not the start's failure
    // Inside the lock: another copy may have done part of it meanwhile.
    applyUpgrade(db, pendingUpgrade(db), today);
    db.commit();
}

} // namespace

bool createNewCatalogue(const QString& dataFolder, const QDate& today, QString* path, QString* why)
{
    const QString file = QDir(dataFolder).filePath(QStringLiteral("pinball.mdb"));
    if (path)
        *path = file;
    const auto refuse = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    if (QFileInfo::exists(file) || QFileInfo(file).isSymLink())
        return refuse(QStringLiteral("'%1' already exists: a new catalogue is made only in a folder without one "
                                     "(the catalogue there is left as it is).")
                          .arg(file));
    if (!QDir().mkpath(dataFolder))
        return refuse(QStringLiteral("Could not create the data folder '%1'.").arg(dataFolder));
    CatalogueDatabase db;
    DbError error;
    if (!db.open(file, &error, true))
        return refuse(error.description);
    if (!createInstalledCatalogue(db, &error)) {
        db.close();
        QFile::remove(file);
        return refuse(error.description);
    }
    applyUpgrade(db, pendingUpgrade(db), today);
    db.close();
    return true;
}

bool runStartup(AppContext& ctx, CatalogueDatabase& db, SettingsStore& settings, bool isDefaultFolder,
                StartupFailure* failure, const StartupWaiting& waiting, const NewCatalogueOffer& offerNewCatalogue)
{
    fillFixedTables(ctx);
    ctx.settings = &settings;
    ctx.catalogue = &db;
    ctx.simulatorPath = settings.read(SettingKeys::VpExe);

    const QString path = ctx.dataFile(QStringLiteral("pinball.mdb"));
    // A folder the user named that holds no catalogue yet: a new empty one on request.
    if (!isDefaultFolder && offerNewCatalogue && !QFileInfo::exists(path) && !QFileInfo(path).isSymLink()
        && offerNewCatalogue(path)) {
        QString why;
        if (!createNewCatalogue(ctx.dataFolder, ctx.now().date(), nullptr, &why)) {
            if (failure)
                failure->message = why;
            return false;
        }
    }
    const bool firstRun = isDefaultFolder && !QFileInfo::exists(path);
    if (firstRun && !QDir().mkpath(ctx.dataFolder)) {
        if (failure)
            failure->message = QStringLiteral("Could not create the data folder '%1'.").arg(ctx.dataFolder);
        return false;
    }
    if (!QFileInfo(ctx.dataFolder).isDir()) {
        if (failure)
            failure->message = QStringLiteral("Could not find the data folder '%1'.").arg(ctx.dataFolder);
        return false;
    }
    if (!firstRun && !QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        // A folder named for a second catalogue, still without one.
        if (failure)
            failure->message = QStringLiteral("Could not find file '%1'.\r'ludora --data-dir %2 init' makes a "
                                              "new empty one there.")
                                   .arg(path, ctx.dataFolder);
        return false;
    }
    if (isAccessDatabaseFile(path)) {
        if (failure)
            failure->message = accessFileMessage(path);
        return false;
    }

    if (!firstRun && QFileInfo(path).isFile() && QFileInfo(path).size() == 0) {
        // SQLite would take an empty file for an empty database and write to it.
        if (failure)
            failure->message = QStringLiteral("The file '%1' is empty: it is not a Ludora catalogue.").arg(path);
        return false;
    }

    DbError error;
    if (!db.open(path, &error, firstRun)) {
        if (failure)
            failure->message = error.description;
        return false;
    }
    if (firstRun && !createInstalledCatalogue(db, &error)) {
        db.close();
        QFile::remove(path);
        if (failure)
            failure->message = error.description;
        return false;
    }

    const auto hasTables = statements::hasTablesTable(db);
    if (!hasTables || !*hasTables) {
        db.close();
        if (failure)
            failure->message =
                QStringLiteral("The file '%1' is not a Ludora catalogue: it has no table named Tables.").arg(path);
        return false;
    }

    upgradeCatalogue(db, ctx.now().date(), waiting);
    return true;
}

} // namespace ludora
