#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>

namespace ludora {

class CatalogueDatabase;
struct DbError;

// A column the start-up upgrade adds to Tables when it is missing.
struct UpgradeColumn {
    const char* name;
    const char* definition; // what follows "ALTER TABLE Tables ADD COLUMN "
};
// In the order they are added (the seven of the old program's upgrade first).
const QList<UpgradeColumn>& upgradeColumnDefinitions();

// The columns of Tables in their catalogue order (the twelve installed ones first).
const QStringList& tablesColumns();
const QStringList& installedColumns(); // the first twelve
const QStringList& upgradeColumns(); // the names of upgradeColumnDefinitions(): seven, then the two VPS ids
// The nineteen columns that listings of rows show (every column but the VPS ids).
const QStringList& listedColumns();

// Creates an empty Tables with the twelve columns the program was installed with.
bool createInstalledCatalogue(CatalogueDatabase& db, DbError* error = nullptr);

// What the start-up upgrade still has to do, found by reading only, so a catalogue
// that is up to date never asks for the write lock.
struct PendingUpgrade {
    QStringList missingColumns;
    QStringList missingIndexes;
    QStringList missingObjects; // the play history's table, indexes and trigger
    QList<QPair<qint64, QVariant>> undatedRows; // ID and DateAdded of rows with no date
    bool missingReadiness = false; // the table of the standalone checks (readinessstatements.h)

    bool isEmpty() const
    {
        return missingColumns.isEmpty() && missingIndexes.isEmpty() && missingObjects.isEmpty() && undatedRows.isEmpty()
            && !missingReadiness;
    }
};
PendingUpgrade pendingUpgrade(CatalogueDatabase& db);

// The names of the play history's table, indexes and trigger, in the order they are made.
const QStringList& historyObjects();

// The upgrade for what pending lists: the missing columns, indexes and history objects, each
// statement on its own, then a date for every row whose DateAdded holds none
// (null, blank, "garbage"): the date it holds when the program can read it (the
// old engine's "04/06/2002 10:11:12"), otherwise today. Failures ignored.
void applyUpgrade(CatalogueDatabase& db, const PendingUpgrade& pending, const QDate& today);

} // namespace ludora
