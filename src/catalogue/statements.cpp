#include "catalogue/statements.h"
#include "catalogue/cataloguesql.h"

#include <vector>

namespace ludora::statements {

namespace {

// Text as the catalogue stores it from a file or a box: never NULL, '' when empty.
QString storedText(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// "SELECT a, b, c FROM Tables".
QString selectOf(std::initializer_list<TableColumn> columns)
{
    QString select = QStringLiteral("SELECT ");
    bool first = true;
    for (const TableColumn c : columns) {
        if (!first)
            select += QStringLiteral(", ");
        select += columnName(c);
        first = false;
    }
    return select + QStringLiteral(" FROM Tables");
}

QString selectOf(const QList<TableColumn>& columns)
{
    QString select = QStringLiteral("SELECT ");
    for (qsizetype i = 0; i < columns.size(); ++i)
        select += (i ? QStringLiteral(", ") : QString()) + columnName(columns[i]);
    return select + QStringLiteral(" FROM Tables");
}

// Each row as a record, its values placed by their column names (the names
// are looked up once, on the first row). One record serves the whole walk.
bool walkRecords(CatalogueDatabase& db, const QString& sql, const QVariantList& values, const RecordCallback& onRow,
                 DbError* error)
{
    std::vector<std::optional<TableColumn>> columns;
    bool named = false;
    TableRecord record;
    return CatalogueSql::forEachRow(
        db, sql, values,
        [&](const CatalogueRow& row) {
            if (!named) {
                for (int i = 0; i < row.columnCount(); ++i)
                    columns.push_back(tableColumnNamed(row.columnName(i)));
                named = true;
            }
            for (size_t i = 0; i < columns.size(); ++i)
                if (columns[i])
                    record.set(*columns[i], row.value(int(i)));
            return onRow(record);
        },
        error);
}

std::optional<QList<TableRecord>> collectRecords(CatalogueDatabase& db, const QString& sql, const QVariantList& values,
                                                 DbError* error)
{
    QList<TableRecord> records;
    if (!walkRecords(
            db, sql, values,
            [&records](const TableRecord& r) {
                records.append(r);
                return true;
            },
            error))
        return std::nullopt;
    return records;
}

} // namespace

std::optional<bool> hasTablesTable(CatalogueDatabase& db, DbError* error)
{
    return CatalogueSql::hasRows(
        db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'Tables' COLLATE NOCASE"), {},
        error);
}

std::optional<bool> hasAnyTable(CatalogueDatabase& db, DbError* error)
{
    return CatalogueSql::hasRows(db, QStringLiteral("SELECT * FROM Tables"), {}, error);
}

std::optional<QList<TableRecord>> tableByFileName(CatalogueDatabase& db, const QString& fileName, DbError* error)
{
    return collectRecords(db, QStringLiteral("SELECT * FROM Tables WHERE FileName = ?"), {fileName}, error);
}

std::optional<QList<TableRecord>> fileAndNameById(CatalogueDatabase& db, qint64 id, DbError* error)
{
    return collectRecords(
        db, selectOf({TableColumn::FileName, TableColumn::DisplayName}) + QStringLiteral(" WHERE ID = ?"), {id}, error);
}

std::optional<QVariant> notesByFileName(CatalogueDatabase& db, const QString& fileName, DbError* error)
{
    const auto rows =
        CatalogueSql::query(db, QStringLiteral("SELECT Notes FROM Tables WHERE FileName = ?"), {fileName}, error);
    if (!rows)
        return std::nullopt;
    return rows->isEmpty() ? QVariant() : rows->value(0, 0);
}

std::optional<QList<TableRecord>> vpsFieldsById(CatalogueDatabase& db, qint64 id, DbError* error)
{
    using C = TableColumn;
    return collectRecords(db,
                          selectOf({C::Company, C::Year, C::Author, C::Version, C::VPSGameID, C::VPSTableID})
                              + QStringLiteral(" WHERE ID = ?"),
                          {id}, error);
}

bool updateTable(CatalogueDatabase& db, qint64 id, const QList<ColumnValue>& columns, DbError* error)
{
    QList<QPair<QString, QVariant>> named;
    named.reserve(columns.size());
    for (const ColumnValue& c : columns)
        named.append({columnName(c.column), c.value});
    return CatalogueSql::updateRow(db, id, named, error);
}

bool saveRulesText(CatalogueDatabase& db, qint64 id, const QVariant& rulesText, DbError* error)
{
    return updateTable(db, id, {{TableColumn::RulesText, rulesText}}, error);
}

bool setCrc(CatalogueDatabase& db, qint64 id, const QString& crc, DbError* error)
{
    return updateTable(db, id, {{TableColumn::CRC, crc}}, error);
}

bool deleteTable(CatalogueDatabase& db, qint64 id, DbError* error, int* deleted)
{
    return CatalogueSql::execute(db, QStringLiteral("DELETE FROM Tables WHERE ID = ?"), {id}, error, deleted);
}

bool setFavoriteByDisplayName(CatalogueDatabase& db, const QString& displayName, bool favorite, DbError* error)
{
    return CatalogueSql::execute(db, QStringLiteral("UPDATE Tables SET Favorite = ? WHERE DisplayName = ?"),
                                 {favorite ? 1 : 0, displayName}, error);
}

bool countPlay(CatalogueDatabase& db, qint64 id, const QString& lastPlayed, DbError* error)
{
    // NULL + 1 is NULL in SQLite as it was in the old engine.
    return CatalogueSql::execute(
        db, QStringLiteral("UPDATE Tables SET TimesPlayed = TimesPlayed + 1, LastPlayed = ? WHERE ID = ?"),
        {lastPlayed, id}, error);
}

std::optional<bool> isFileCatalogued(CatalogueDatabase& db, const QString& path, DbError* error)
{
    return CatalogueSql::hasRows(db, QStringLiteral("Select FileName from Tables where filename = ?"), {path}, error);
}

std::optional<QSet<QString>> cataloguedFileNames(CatalogueDatabase& db, DbError* error)
{
    QSet<QString> names;
    const bool walked = walkRecords(
        db, selectOf({TableColumn::FileName}) + QStringLiteral(" WHERE FileName IS NOT NULL"), {},
        [&names](const TableRecord& row) {
            names.insert(row.text(TableColumn::FileName));
            return true;
        },
        error);
    if (!walked)
        return std::nullopt;
    return names;
}

bool forEachCataloguedFile(CatalogueDatabase& db, const RowCallback& onRow, DbError* error)
{
    return walkRecords(db,
                       selectOf({TableColumn::ID, TableColumn::FileName})
                           + QStringLiteral(" WHERE FileName IS NOT NULL ORDER BY ID"),
                       {}, onRow, error);
}

bool insertScannedTable(CatalogueDatabase& db, const QString& displayName, const QString& fileName,
                        const QString& fileDate, const QString& crc, const QString& dateAdded, qint64* id,
                        DbError* error)
{
    if (!CatalogueSql::execute(db,
                               QStringLiteral("INSERT INTO Tables (DisplayName,FileName,FileDate,CRC,DateAdded) "
                                              "VALUES (?,?,?,?,?)"),
                               {displayName, fileName, fileDate, crc, dateAdded}, error))
        return false;
    if (id)
        *id = db.lastInsertId();
    return true;
}

bool insertScannedTable(CatalogueDatabase& db, const QString& displayName, const QString& fileName,
                        const QString& fileDate, const QString& crc, const QString& dateAdded,
                        const ScannedTableTexts& texts, qint64* id, DbError* error)
{
    if (!CatalogueSql::execute(
            db,
            QStringLiteral("INSERT INTO Tables (DisplayName,FileName,FileDate,CRC,DateAdded,"
                           "Author,RulesText,Version,Notes,Company,Year) VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
            {displayName, fileName, fileDate, crc, dateAdded, texts.author, texts.rulesText, texts.version, texts.notes,
             texts.company, texts.year},
            error))
        return false;
    if (id)
        *id = db.lastInsertId();
    return true;
}

namespace {

// Any number of IDs in one bound value, for "ID IN (SELECT value FROM json_each(?))".
QString idList(const QList<qint64>& ids)
{
    QString list;
    list.reserve(ids.size() * 8 + 2);
    list += QLatin1Char('[');
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i)
            list += QLatin1Char(',');
        list += QString::number(ids[i]);
    }
    list += QLatin1Char(']');
    return list;
}

} // namespace

bool forEachFileOfIds(CatalogueDatabase& db, const QList<qint64>& ids, const RowCallback& onRow, DbError* error)
{
    return walkRecords(db,
                       selectOf({TableColumn::ID, TableColumn::FileName})
                           + QStringLiteral(" WHERE ID IN (SELECT value FROM json_each(?)) ORDER BY ID"),
                       {idList(ids)}, onRow, error);
}

bool deleteTableWithFile(CatalogueDatabase& db, qint64 id, const QString& fileName, DbError* error, int* deleted)
{
    return CatalogueSql::execute(db, QStringLiteral("DELETE FROM Tables WHERE ID = ? AND FileName = ?"), {id, fileName},
                                 error, deleted);
}

bool setFileDate(CatalogueDatabase& db, qint64 id, const QString& fileName, const QString& fileDate, DbError* error,
                 int* changed)
{
    return CatalogueSql::execute(db, QStringLiteral("UPDATE Tables SET FileDate = ? WHERE ID = ? AND FileName = ?"),
                                 {fileDate, id, fileName}, error, changed);
}

bool forEachPathIn(CatalogueDatabase& db, TableColumn column, const RowCallback& onRow, DbError* error)
{
    return walkRecords(db, selectOf({TableColumn::ID, column}), {}, onRow, error);
}

std::optional<QList<TableRecord>> tablesByDisplayName(CatalogueDatabase& db, DbError* error)
{
    using C = TableColumn;
    return collectRecords(db, selectOf({C::ID, C::FileName, C::DisplayName}) + QStringLiteral(" order by displayname"),
                          {}, error);
}

bool resetPlayCounts(CatalogueDatabase& db, DbError* error, int* changed)
{
    return CatalogueSql::execute(db, QStringLiteral("UPDATE Tables SET TimesPlayed = 0, LastPlayed = NULL"), {}, error,
                                 changed);
}

std::optional<QList<TableRecord>> tableInfoRows(CatalogueDatabase& db, const QList<TableColumn>& columns,
                                                const QList<qint64>* ids, DbError* error)
{
    QList<TableColumn> selected = {TableColumn::ID, TableColumn::FileName};
    selected += columns;
    QString select = selectOf(selected);
    QVariantList values;
    if (ids) {
        select += QStringLiteral(" WHERE ID IN (SELECT value FROM json_each(?))");
        values << idList(*ids);
    }
    return collectRecords(db, select, values, error);
}

CatalogueStatement prepareTableInfoUpdate(CatalogueDatabase& db, const QList<TableColumn>& columns, DbError* error)
{
    QString update = QStringLiteral("UPDATE Tables SET ");
    for (qsizetype m = 0; m < columns.size(); ++m) {
        // A null value keeps what the column holds.
        const QString name = columnName(columns[m]);
        update +=
            (m ? QStringLiteral(", ") : QString()) + name + QStringLiteral(" = coalesce(?, ") + name + QLatin1Char(')');
    }
    update += QStringLiteral(" WHERE ID = ?");
    return CatalogueSql::prepare(db, update, error);
}

DatImportStatements::DatImportStatements(CatalogueDatabase& db, const QString& addedAfter) : m_day(addedAfter)
{
    const QString dateClause = m_day.isEmpty() ? QString() : QStringLiteral(" AND date(DateAdded) > date(?)");
    const QString set =
        QStringLiteral("UPDATE Tables SET Version = ?, Author = ?, Year = ?, Company = ?, PinMame = ? WHERE ");
    m_findByCrc = CatalogueSql::prepare(
        db, QStringLiteral("SELECT 1 FROM Tables WHERE CRC = ?") + dateClause + QStringLiteral(" LIMIT 1"), &m_error);
    if (m_findByCrc.isValid())
        m_findByName = CatalogueSql::prepare(
            db, QStringLiteral("SELECT 1 FROM Tables WHERE DisplayName = ?") + dateClause + QStringLiteral(" LIMIT 1"),
            &m_error);
    if (m_findByName.isValid())
        m_updateByCrc = CatalogueSql::prepare(db, set + QStringLiteral("CRC = ?") + dateClause, &m_error);
    if (m_updateByCrc.isValid())
        m_updateByName = CatalogueSql::prepare(db, set + QStringLiteral("DisplayName = ?") + dateClause, &m_error);
    m_ok = m_updateByName.isValid();
}

std::optional<bool> DatImportStatements::findByCrc(const QString& crc, DbError* error)
{
    m_findByCrc.bind(0, storedText(crc));
    if (!m_day.isEmpty())
        m_findByCrc.bind(1, m_day);
    return m_findByCrc.hasRow(error);
}

std::optional<bool> DatImportStatements::findByName(const QString& name, DbError* error)
{
    m_findByName.bind(0, storedText(name));
    if (!m_day.isEmpty())
        m_findByName.bind(1, m_day);
    return m_findByName.hasRow(error);
}

bool DatImportStatements::update(bool byCrc, const QString& match, const QString& version, const QString& author,
                                 const QString& year, const QString& company, bool pinMame, int* changed,
                                 DbError* error)
{
    CatalogueStatement& s = byCrc ? m_updateByCrc : m_updateByName;
    s.bind(0, storedText(version));
    s.bind(1, storedText(author));
    s.bind(2, storedText(year));
    s.bind(3, storedText(company));
    s.bind(4, pinMame ? 1 : 0);
    s.bind(5, storedText(match));
    if (!m_day.isEmpty())
        s.bind(6, m_day);
    return s.run(error, changed);
}

std::optional<QList<QDate>> distinctAddedDays(CatalogueDatabase& db, DbError* error)
{
    QList<QDate> days;
    const bool walked = CatalogueSql::forEachRow(
        db,
        QStringLiteral("SELECT DISTINCT date(DateAdded) AS Day FROM Tables"
                       " WHERE date(DateAdded) IS NOT NULL ORDER BY Day"),
        {},
        [&days](const CatalogueRow& row) {
            const QDate d = QDate::fromString(row.text(0), Qt::ISODate);
            if (d.isValid())
                days.append(d);
            return true;
        },
        error);
    if (!walked)
        return std::nullopt;
    return days;
}

bool forEachVpsEvidence(CatalogueDatabase& db, const RowCallback& onRow, DbError* error)
{
    using C = TableColumn;
    return walkRecords(db,
                       selectOf({C::ID, C::DisplayName, C::FileName, C::Author, C::Company, C::Year, C::Version})
                           + QStringLiteral(" ORDER BY ID"),
                       {}, onRow, error);
}

bool forEachVpsLinkedTable(CatalogueDatabase& db, const RowCallback& onRow, DbError* error)
{
    using C = TableColumn;
    return walkRecords(db,
                       selectOf({C::ID, C::DisplayName, C::FileName, C::FileDate, C::VPSGameID, C::VPSTableID})
                           + QStringLiteral(" WHERE VPSGameID IS NOT NULL AND VPSGameID <> '' ORDER BY ID"),
                       {}, onRow, error);
}

bool forEachTableWantingPicture(CatalogueDatabase& db, const RowCallback& onRow, DbError* error)
{
    using C = TableColumn;
    return walkRecords(db,
                       selectOf({C::ID, C::FileName, C::VPSGameID, C::VPSTableID})
                           + QStringLiteral(" WHERE VPSTableID IS NOT NULL AND VPSTableID <> ''"
                                            " AND (ImageFile IS NULL OR TRIM(ImageFile) = '') ORDER BY ID"),
                       {}, onRow, error);
}

bool setPictureIfNone(CatalogueDatabase& db, qint64 id, const QString& imageFile, DbError* error, int* changed)
{
    return CatalogueSql::execute(db,
                                 QStringLiteral("UPDATE Tables SET ImageFile = ? WHERE ID = ?"
                                                " AND (ImageFile IS NULL OR TRIM(ImageFile) = '')"),
                                 {imageFile, id}, error, changed);
}

} // namespace ludora::statements
