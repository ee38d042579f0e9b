#pragma once

#include "catalogue/cataloguedatabase.h"
#include "catalogue/cataloguerow.h"
#include "catalogue/dberror.h"
#include "catalogue/tablerecord.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

// The catalogue's fixed statements, by what they do. Every one is prepared once
// per connection and reused for every later row (CatalogueDatabase keeps its
// statements by their text), and every value is bound. The filter and order of
// the tree and `ludora list` are built from the user's choice instead
// (filterstatements.h). A walk calls onRow with a record of the columns named
// in its comment, read by name; onRow returns false to stop.
namespace ludora::statements {

using RecordCallback = std::function<bool(const TableRecord&)>;
using RowCallback = RecordCallback;

// --- The catalogue file -----------------------------------------------------------

// Does the file hold a table named Tables (any case)?
std::optional<bool> hasTablesTable(CatalogueDatabase& db, DbError* error = nullptr);
// Does the catalogue hold any table at all?
std::optional<bool> hasAnyTable(CatalogueDatabase& db, DbError* error = nullptr);

// --- One table ------------------------------------------------------------------------

// Every column of the rows with this file name (the details panel's fill).
std::optional<QList<TableRecord>> tableByFileName(CatalogueDatabase& db, const QString& fileName,
                                                  DbError* error = nullptr);
// FileName, DisplayName of the row with this ID (no row: an empty set).
std::optional<QList<TableRecord>> fileAndNameById(CatalogueDatabase& db, qint64 id, DbError* error = nullptr);
// The Notes of the first row with this file name: nullopt when refused, a null
// QVariant when there is no such row or no notes.
std::optional<QVariant> notesByFileName(CatalogueDatabase& db, const QString& fileName, DbError* error = nullptr);
// Company, Year, Author, Version, VPSGameID, VPSTableID of the row with this ID.
std::optional<QList<TableRecord>> vpsFieldsById(CatalogueDatabase& db, qint64 id, DbError* error = nullptr);

// Columns of one row; 3021 when no row has the ID.
bool updateTable(CatalogueDatabase& db, qint64 id, const QList<ColumnValue>& columns, DbError* error = nullptr);
bool saveRulesText(CatalogueDatabase& db, qint64 id, const QVariant& rulesText, DbError* error = nullptr);
bool setCrc(CatalogueDatabase& db, qint64 id, const QString& crc, DbError* error = nullptr);
bool deleteTable(CatalogueDatabase& db, qint64 id, DbError* error = nullptr, int* deleted = nullptr);
// Every row with this display name becomes a favourite, or stops being one.
bool setFavoriteByDisplayName(CatalogueDatabase& db, const QString& displayName, bool favorite,
                              DbError* error = nullptr);
// One more play, played at lastPlayed (a catalogue date); an unknown count stays unknown.
bool countPlay(CatalogueDatabase& db, qint64 id, const QString& lastPlayed, DbError* error = nullptr);

// --- Files ----------------------------------------------------------------------------

// Is a row's FileName this path (exactly)?
std::optional<bool> isFileCatalogued(CatalogueDatabase& db, const QString& path, DbError* error = nullptr);
// Every FileName the catalogue holds.
std::optional<QSet<QString>> cataloguedFileNames(CatalogueDatabase& db, DbError* error = nullptr);
// ID, FileName of every row with a file name, by ID.
bool forEachCataloguedFile(CatalogueDatabase& db, const RowCallback& onRow, DbError* error = nullptr);
// A new row found by the folder scan; its ID in *id.
bool insertScannedTable(CatalogueDatabase& db, const QString& displayName, const QString& fileName,
                        const QString& fileDate, const QString& crc, const QString& dateAdded, qint64* id,
                        DbError* error = nullptr);
// The same new row with its TableInfo texts already in place (the display name
// given is the table's own name, or the file's when it has none). A null text
// leaves the column null, as a new row has it.
struct ScannedTableTexts {
    QString author, rulesText, version, notes, company, year;
};
bool insertScannedTable(CatalogueDatabase& db, const QString& displayName, const QString& fileName,
                        const QString& fileDate, const QString& crc, const QString& dateAdded,
                        const ScannedTableTexts& texts, qint64* id, DbError* error = nullptr);
// ID, FileName of the rows with these IDs, by ID.
bool forEachFileOfIds(CatalogueDatabase& db, const QList<qint64>& ids, const RowCallback& onRow,
                      DbError* error = nullptr);
// Only while the row still names the same file.
bool deleteTableWithFile(CatalogueDatabase& db, qint64 id, const QString& fileName, DbError* error = nullptr,
                         int* deleted = nullptr);
bool setFileDate(CatalogueDatabase& db, qint64 id, const QString& fileName, const QString& fileDate,
                 DbError* error = nullptr, int* changed = nullptr);
// ID and the given path column (FileName, ImageFile...) of every row.
bool forEachPathIn(CatalogueDatabase& db, TableColumn column, const RowCallback& onRow, DbError* error = nullptr);
// ID, FileName, DisplayName of every row, by display name (the CRC update's list).
std::optional<QList<TableRecord>> tablesByDisplayName(CatalogueDatabase& db, DbError* error = nullptr);

// --- Play counts ------------------------------------------------------------------------

// Every count back to 0 and no last play; the number of rows.
bool resetPlayCounts(CatalogueDatabase& db, DbError* error = nullptr, int* changed = nullptr);

// --- TableInfo streams ------------------------------------------------------------------

// ID, FileName and the given columns of every row, or of the rows with these IDs.
std::optional<QList<TableRecord>> tableInfoRows(CatalogueDatabase& db, const QList<TableColumn>& columns,
                                                const QList<qint64>* ids, DbError* error = nullptr);
// UPDATE of the given columns of one row, each ? kept as it is when bound NULL,
// the ID last: prepared once for a whole pass.
CatalogueStatement prepareTableInfoUpdate(CatalogueDatabase& db, const QList<TableColumn>& columns,
                                          DbError* error = nullptr);

// --- VPLauncher import ------------------------------------------------------------------

// The import's four statements, prepared once for a run. CRC and DisplayName
// compare as the catalogue always compared them; "added after" a day means on a
// later day, whatever the time.
class DatImportStatements {
public:
    // addedAfter: a catalogue date, or empty for every row.
    DatImportStatements(CatalogueDatabase& db, const QString& addedAfter);
    bool ok() const { return m_ok; }
    const DbError& error() const { return m_error; }

    // Does any table (added after the day) have this CRC or name?
    std::optional<bool> findByCrc(const QString& crc, DbError* error);
    std::optional<bool> findByName(const QString& name, DbError* error);
    // Version, Author, Year, Company, PinMame of the rows matched by CRC or by name.
    bool update(bool byCrc, const QString& match, const QString& version, const QString& author, const QString& year,
                const QString& company, bool pinMame, int* changed, DbError* error);

private:
    QString m_day;
    CatalogueStatement m_findByCrc;
    CatalogueStatement m_findByName;
    CatalogueStatement m_updateByCrc;
    CatalogueStatement m_updateByName;
    bool m_ok = false;
    DbError m_error;
};

// The days on which tables were added, oldest first (catalogue dates).
std::optional<QList<QDate>> distinctAddedDays(CatalogueDatabase& db, DbError* error = nullptr);

// --- Virtual Pinball Spreadsheet -------------------------------------------------------

// ID, DisplayName, FileName, Author, Company, Year, Version of every row, by ID.
bool forEachVpsEvidence(CatalogueDatabase& db, const RowCallback& onRow, DbError* error = nullptr);
// ID, DisplayName, FileName, FileDate, VPSGameID, VPSTableID of the rows tied to a game, by ID.
bool forEachVpsLinkedTable(CatalogueDatabase& db, const RowCallback& onRow, DbError* error = nullptr);
// ID, FileName, VPSGameID, VPSTableID of the rows tied to a release with no picture, by ID.
bool forEachTableWantingPicture(CatalogueDatabase& db, const RowCallback& onRow, DbError* error = nullptr);
// Sets the picture only while the row still has none.
bool setPictureIfNone(CatalogueDatabase& db, qint64 id, const QString& imageFile, DbError* error = nullptr,
                      int* changed = nullptr);

} // namespace ludora::statements
