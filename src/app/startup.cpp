#include "app/startup.h"

#include "core/appcontext.h"
#include "core/settingsstore.h"
#include "core/usersettings.h"
#include "catalogue/cataloguedatabase.h"
#include "catalogue/schema.h"

#include <QDir>
#include <QFileInfo>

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

} // namespace

bool runStartup(AppContext& ctx, CatalogueDatabase& db, SettingsStore& settings, bool isDefaultFolder,
                StartupFailure* failure)
{
    fillFixedTables(ctx);
    ctx.settings = &settings;
    ctx.catalogue = &db;
    ctx.simulatorPath = settings.read(SettingKeys::VpExe);

    const QString path = ctx.dataFile(QStringLiteral("pinball.mdb"));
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

    const auto hasTables = db.hasRows(
        QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'Tables' COLLATE NOCASE"));
    if (!hasTables || !*hasTables) {
        db.close();
        if (failure)
            failure->message = QStringLiteral("The file '%1' is not a Ludora catalogue: it has no table named Tables.")
                                   .arg(path);
        return false;
    }

    upgradeSchema(db);
    backfillDateAdded(db, ctx.now().date());
    return true;
}

} // namespace ludora
