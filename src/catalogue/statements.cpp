#include "catalogue/statements.h"

namespace ludora::statements {

namespace {

// Text as the catalogue stores it from a file or a box: never NULL, '' when empty.
QString storedText(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

std::optional<bool> hasTablesTable(CatalogueDatabase& db, DbError* error)
{
    return db.hasRows(
        QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'Tables' COLLATE NOCASE"), {},
        error);
}

std::optional<bool> hasAnyTable(CatalogueDatabase& db, DbError* error)
{
    return db.hasRows(QStringLiteral("SELECT * FROM Tables"), {}, error);
}

std::optional<RowSet> tableByFileName(CatalogueDatabase& db, const QString& fileName, DbError* error)
{
    return db.query(QStringLiteral("SELECT * FROM Tables WHERE FileName = ?"), {fileName}, error);
}

std::optional<RowSet> fileAndNameById(CatalogueDatabase& db, qint64 id, DbError* error)
{
    return db.query(QStringLiteral("SELECT FileName, DisplayName FROM Tables WHERE ID = ?"), {id}, error);
}

std::optional<QVariant> notesByFileName(CatalogueDatabase& db, const QString& fileName, DbError* error)
{
    const auto rows = db.query(QStringLiteral("SELECT Notes FROM Tables WHERE FileName = ?"), {fileName}, error);
    if (!rows)
        return std::nullopt;
    return rows->isEmpty() ? QVariant() : rows->value(0, 0);
}

std::optional<RowSet> vpsFieldsById(CatalogueDatabase& db, qint64 id, DbError* error)
{
    return db.query(
        QStringLiteral("SELECT Company, Year, Author, Version, VPSGameID, VPSTableID FROM Tables WHERE ID = ?"), {id},
        error);
}

bool updateTable(CatalogueDatabase& db, qint64 id, const QList<QPair<QString, QVariant>>& columns, DbError* error)
{
    return db.updateRow(id, columns, error);
}

bool saveRulesText(CatalogueDatabase& db, qint64 id, const QVariant& rulesText, DbError* error)
{
    return db.updateRow(id, {{QStringLiteral("RulesText"), rulesText}}, error);
}

bool setCrc(CatalogueDatabase& db, qint64 id, const QString& crc, DbError* error)
{
    return db.updateRow(id, {{QStringLiteral("CRC"), crc}}, error);
}

bool deleteTable(CatalogueDatabase& db, qint64 id, DbError* error, int* deleted)
{
    return db.execute(QStringLiteral("DELETE FROM Tables WHERE ID = ?"), {id}, error, deleted);
}

bool setFavoriteByDisplayName(CatalogueDatabase& db, const QString& displayName, bool favorite, DbError* error)
{
    return db.execute(QStringLiteral("UPDATE Tables SET Favorite = ? WHERE DisplayName = ?"),
                      {favorite ? 1 : 0, displayName}, error);
}

bool countPlay(CatalogueDatabase& db, qint64 id, const QString& lastPlayed, DbError* error)
{
    // NULL + 1 is NULL in SQLite as it was in the old engine.
    return db.execute(QStringLiteral("UPDATE Tables SET TimesPlayed = TimesPlayed + 1, LastPlayed = ? WHERE ID = ?"),
                      {lastPlayed, id}, error);
}

std::optional<bool> isFileCatalogued(CatalogueDatabase& db, const QString& path, DbError* error)
{
    return db.hasRows(QStringLiteral("Select FileName from Tables where filename = ?"), {path}, error);
}

std::optional<QSet<QString>> cataloguedFileNames(CatalogueDatabase& db, DbError* error)
{
    QSet<QString> names;
    const bool walked = db.forEachRow(
        QStringLiteral("SELECT FileName FROM Tables WHERE FileName IS NOT NULL"), {},
        [&names](const CatalogueRow& row) {
            names.insert(row.text(0));
            return true;
        },
        error);
    if (!walked)
        return std::nullopt;
    return names;
}

bool forEachCataloguedFile(CatalogueDatabase& db, const RowCallback& onRow, DbError* error)
{
    return db.forEachRow(QStringLiteral("SELECT ID, FileName FROM Tables WHERE FileName IS NOT NULL ORDER BY ID"), {},
                         onRow, error);
}

bool insertScannedTable(CatalogueDatabase& db, const QString& displayName, const QString& fileName,
                        const QString& fileDate, const QString& crc, const QString& dateAdded, qint64* id,
                        DbError* error)
{
    if (!db.execute(QStringLiteral("INSERT INTO Tables (DisplayName,FileName,FileDate,CRC,DateAdded) "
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
    if (!db.execute(QStringLiteral("INSERT INTO Tables (DisplayName,FileName,FileDate,CRC,DateAdded,"
                                   "Author,RulesText,Version,Notes,Company,Year) VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                    {displayName, fileName, fileDate, crc, dateAdded, texts.author, texts.rulesText, texts.version,
                     texts.notes, texts.company, texts.year},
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
    return db.forEachRow(
        QStringLiteral("SELECT ID, FileName FROM Tables WHERE ID IN (SELECT value FROM json_each(?)) ORDER BY ID"),
        {idList(ids)}, onRow, error);
}

bool deleteTableWithFile(CatalogueDatabase& db, qint64 id, const QString& fileName, DbError* error, int* deleted)
{
    return db.execute(QStringLiteral("DELETE FROM Tables WHERE ID = ? AND FileName = ?"), {id, fileName}, error,
                      deleted);
}

bool setFileDate(CatalogueDatabase& db, qint64 id, const QString& fileName, const QString& fileDate, DbError* error,
                 int* changed)
{
    return db.execute(QStringLiteral("UPDATE Tables SET FileDate = ? WHERE ID = ? AND FileName = ?"),
                      {fileDate, id, fileName}, error, changed);
}

bool forEachPathIn(CatalogueDatabase& db, const QString& column, const RowCallback& onRow, DbError* error)
{
    return db.forEachRow(QStringLiteral("SELECT ID, %1 FROM Tables").arg(column), {}, onRow, error);
}

std::optional<RowSet> tablesByDisplayName(CatalogueDatabase& db, DbError* error)
{
    return db.query(QStringLiteral("select ID, FileName, DisplayName From Tables order by displayname"), {}, error);
}

bool resetPlayCounts(CatalogueDatabase& db, DbError* error, int* changed)
{
    return db.execute(QStringLiteral("UPDATE Tables SET TimesPlayed = 0, LastPlayed = NULL"), {}, error, changed);
}

std::optional<RowSet> tableInfoRows(CatalogueDatabase& db, const QStringList& columns, const QList<qint64>* ids,
                                    DbError* error)
{
    QString select = QStringLiteral("SELECT ID, FileName");
    for (const QString& column : columns)
        select += QStringLiteral(", ") + column;
    select += QStringLiteral(" FROM Tables");
    QVariantList values;
    if (ids) {
        // Any number of IDs in one bound value.
        QStringList list;
        list.reserve(ids->size());
        for (const qint64 id : *ids)
            list << QString::number(id);
        select += QStringLiteral(" WHERE ID IN (SELECT value FROM json_each(?))");
        values << QStringLiteral("[%1]").arg(list.join(QLatin1Char(',')));
    }
    return db.query(select, values, error);
}

CatalogueStatement prepareTableInfoUpdate(CatalogueDatabase& db, const QStringList& columns, DbError* error)
{
    QString update = QStringLiteral("UPDATE Tables SET ");
    for (qsizetype m = 0; m < columns.size(); ++m) {
        // A null value keeps what the column holds.
        update += (m ? QStringLiteral(", ") : QString()) + columns[m] + QStringLiteral(" = coalesce(?, ") + columns[m]
            + QLatin1Char(')');
    }
    update += QStringLiteral(" WHERE ID = ?");
    return db.prepare(update, error);
}

DatImportStatements::DatImportStatements(CatalogueDatabase& db, const QString& addedAfter) : m_day(addedAfter)
{
    const QString dateClause = m_day.isEmpty() ? QString() : QStringLiteral(" AND date(DateAdded) > date(?)");
    const QString set =
        QStringLiteral("UPDATE Tables SET Version = ?, Author = ?, Year = ?, Company = ?, PinMame = ? WHERE ");
    m_findByCrc = db.prepare(
        QStringLiteral("SELECT 1 FROM Tables WHERE CRC = ?") + dateClause + QStringLiteral(" LIMIT 1"), &m_error);
    if (m_findByCrc.isValid())
        m_findByName = db.prepare(QStringLiteral("SELECT 1 FROM Tables WHERE DisplayName = ?") + dateClause
                                      + QStringLiteral(" LIMIT 1"),
                                  &m_error);
    if (m_findByName.isValid())
        m_updateByCrc = db.prepare(set + QStringLiteral("CRC = ?") + dateClause, &m_error);
    if (m_updateByCrc.isValid())
        m_updateByName = db.prepare(set + QStringLiteral("DisplayName = ?") + dateClause, &m_error);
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
    const bool walked = db.forEachRow(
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
    return db.forEachRow(
        QStringLiteral("SELECT ID, DisplayName, FileName, Author, Company, Year, Version FROM Tables ORDER BY ID"), {},
        onRow, error);
}

bool forEachVpsLinkedTable(CatalogueDatabase& db, const RowCallback& onRow, DbError* error)
{
    return db.forEachRow(QStringLiteral("SELECT ID, DisplayName, FileName, FileDate, VPSGameID, VPSTableID FROM Tables"
                                        " WHERE VPSGameID IS NOT NULL AND VPSGameID <> '' ORDER BY ID"),
                         {}, onRow, error);
}

bool forEachTableWantingPicture(CatalogueDatabase& db, const RowCallback& onRow, DbError* error)
{
    return db.forEachRow(QStringLiteral("SELECT ID, FileName, VPSGameID, VPSTableID FROM Tables"
                                        " WHERE VPSTableID IS NOT NULL AND VPSTableID <> ''"
                                        " AND (ImageFile IS NULL OR TRIM(ImageFile) = '') ORDER BY ID"),
                         {}, onRow, error);
}

bool setPictureIfNone(CatalogueDatabase& db, qint64 id, const QString& imageFile, DbError* error, int* changed)
{
    return db.execute(QStringLiteral("UPDATE Tables SET ImageFile = ? WHERE ID = ?"
                                     " AND (ImageFile IS NULL OR TRIM(ImageFile) = '')"),
                      {imageFile, id}, error, changed);
}

} // namespace ludora::statements
