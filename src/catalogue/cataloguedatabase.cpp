#include "catalogue/cataloguedatabase.h"

#include "catalogue/textcollation.h"
#include "catalogue/yesno.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

#include <sqlite3.h>
#include <unistd.h>

namespace ludora {

namespace {

constexpr int kDefaultBusyTimeoutMs = 5000;

void fromSqlError(const QSqlError& e, DbError* error)
{
    if (!error)
        return;
    bool ok = false;
    const int native = e.nativeErrorCode().toInt(&ok);
    error->number = ok && native != 0 ? native : (e.type() == QSqlError::NoError ? 0 : -1);
    error->description = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    if (error->description.isEmpty())
        error->description = e.driverText();
}

void setError(DbError* error, int number, const QString& description)
{
    if (error) {
        error->number = number;
        error->description = description;
    }
}

constexpr int kSqliteBusy = 5;       // SQLITE_BUSY
constexpr int kSqliteReadOnly = 8;   // SQLITE_READONLY

int collateText(void*, int aLength, const void* a, int bLength, const void* b)
{
    return compareCatalogueText(static_cast<const char*>(a), aLength, static_cast<const char*>(b), bLength);
}

void yesFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    bool yes = false;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER: yes = sqlite3_value_int64(argv[0]) != 0; break;
    case SQLITE_FLOAT: yes = sqlite3_value_double(argv[0]) != 0.0; break;
    case SQLITE_TEXT:
        yes = isYesText(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                                          sqlite3_value_bytes(argv[0])));
        break;
    default: break;
    }
    sqlite3_result_int(context, yes ? 1 : 0);
}

// The comparison of names and the yes/no reading the statements apply.
bool registerFunctions(const QSqlDatabase& db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* handle = *static_cast<sqlite3* const*>(v.constData());
    if (!handle)
        return false;
    return sqlite3_create_collation_v2(handle, kTextCollation, SQLITE_UTF8, nullptr, collateText, nullptr) == SQLITE_OK
           && sqlite3_create_function_v2(handle, kYesFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                         yesFunction, nullptr, nullptr, nullptr)
                  == SQLITE_OK;
}

// access() rather than the permission bits: it also knows a read-only mount.
bool writable(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

} // namespace

QString readOnlyCatalogueMessage(const QString& path)
{
    return QStringLiteral("The catalogue %1 is read-only (a read-only folder or another user's file): "
                          "nothing was changed.")
        .arg(path);
}

bool isAccessDatabaseFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(32);
    return head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB";
}

CatalogueDatabase::CatalogueDatabase(const QString& connectionName) : m_connectionName(connectionName) {}

CatalogueDatabase::~CatalogueDatabase()
{
    close();
}

QSqlDatabase CatalogueDatabase::handle() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

bool CatalogueDatabase::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) && handle().isOpen();
}

bool CatalogueDatabase::open(const QString& path, DbError* error, bool createIfMissing)
{
    close();
    const QFileInfo info(path);
    if (!createIfMissing && !info.exists()) {
        setError(error, 14, QStringLiteral("Could not find file '%1'.").arg(path));
        return false;
    }
    if (info.exists() && info.isDir()) {
        setError(error, 14, QStringLiteral("'%1' is a folder, not a catalogue file.").arg(path));
        return false;
    }
    if (info.exists() && !info.isReadable()) {
        setError(error, 14, QStringLiteral("The catalogue file '%1' cannot be read.").arg(path));
        return false;
    }

    // A catalogue on a read-only mount, or owned by another user, is still browsed.
    const bool readOnly = info.exists() && (!writable(path) || !writable(info.absolutePath()));
    auto connect = [&](bool immutable) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kDefaultBusyTimeoutMs);
        if (readOnly)
            options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        if (immutable) {
            // A WAL catalogue in a folder we cannot write has no shared-memory file to
            // read through; nobody can write it there either, so it is read as it stands.
            QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
            url.setQuery(QStringLiteral("immutable=1"));
            db.setDatabaseName(url.toString());
            options += QStringLiteral(";QSQLITE_OPEN_URI");
        } else {
            db.setDatabaseName(path);
        }
        db.setConnectOptions(options);
        const bool opened = db.open();
        DbError e;
        if (!opened)
            fromSqlError(db.lastError(), &e);
        QSqlQuery q(db);
        // The first real read shows whether this is an SQLite file at all.
        if (opened && !q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
            fromSqlError(q.lastError(), &e);
        q = QSqlQuery();
        if (!e.isError())
            return DbError{};
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        return e;
    };
    DbError failure = connect(false);
    if (failure.isError() && readOnly && !writable(info.absolutePath()))
        failure = connect(true);
    if (failure.isError()) {
        if (error)
            *error = failure;
        return false;
    }
    m_path = path;
    m_readOnly = readOnly;
    registerFunctions(handle());

    QSqlQuery q(handle());
    // Only a catalogue, or a new empty file, is switched to WAL: a foreign SQLite
    // file is refused by the caller and must stay as it was.
    bool catalogueOrEmpty = true;
    if (q.exec(QStringLiteral("SELECT (SELECT count(*) FROM sqlite_master) = 0 OR EXISTS (SELECT 1 FROM sqlite_master "
                              "WHERE type = 'table' AND name = 'Tables' COLLATE NOCASE)"))
        && q.next())
        catalogueOrEmpty = q.value(0).toBool();
    q.finish();
    if (!m_readOnly && catalogueOrEmpty) {
        // The switch needs the file to itself for a moment: while another program
        // writes to a catalogue still in the old journal mode, it is read as it is
        // and switched at a later start.
        setBusyTimeout(0);
        if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) {
            DbError e;
            fromSqlError(q.lastError(), &e);
            if ((e.number & 0xff) != kSqliteBusy) {
                q = QSqlQuery();
                close();
                if (error)
                    *error = e;
                return false;
            }
        }
        q.finish();
        setBusyTimeout(kDefaultBusyTimeoutMs);
        q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
    q.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    return true;
}

void CatalogueDatabase::close()
{
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = handle();
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_inTransaction = false;
    m_readOnly = false;
}

void CatalogueDatabase::setBusyTimeout(int milliseconds)
{
    QSqlQuery q(handle());
    q.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(milliseconds));
}

bool CatalogueDatabase::prepareAndRun(QSqlQuery& q, const QString& sql, const QVariantList& values,
                                      DbError* error)
{
    if (!isOpen()) {
        setError(error, 3704, QStringLiteral("The catalogue is not open."));
        return false;
    }
    if (!q.prepare(sql)) {
        fromSqlError(q.lastError(), error);
        return false;
    }
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        fromSqlError(q.lastError(), error);
        if (error && (error->number & 0xff) == kSqliteReadOnly)
            error->description = readOnlyCatalogueMessage(m_path);
        return false;
    }
    return true;
}

bool CatalogueDatabase::execute(const QString& sql, const QVariantList& values, DbError* error,
                                int* rowsAffected)
{
    QSqlQuery q(handle());
    if (!prepareAndRun(q, sql, values, error))
        return false;
    if (rowsAffected)
        *rowsAffected = q.numRowsAffected();
    return true;
}

std::optional<RowSet> CatalogueDatabase::query(const QString& sql, const QVariantList& values,
                                               DbError* error)
{
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (!prepareAndRun(q, sql, values, error))
        return std::nullopt;
    const QSqlRecord rec = q.record();
    QStringList columns;
    columns.reserve(rec.count());
    for (int i = 0; i < rec.count(); ++i)
        columns.append(rec.fieldName(i));
    QList<QVariant> data;
    const int n = rec.count();
    while (q.next()) {
        for (int i = 0; i < n; ++i)
            data.append(q.value(i));
    }
    if (q.lastError().isValid()) {
        fromSqlError(q.lastError(), error);
        return std::nullopt;
    }
    return RowSet(std::move(columns), std::move(data));
}

bool CatalogueDatabase::forEachRow(const QString& sql, const QVariantList& values,
                                   const std::function<bool(const QSqlQuery&)>& onRow, DbError* error)
{
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (!prepareAndRun(q, sql, values, error))
        return false;
    while (q.next()) {
        if (!onRow(q))
            return true;
    }
    if (q.lastError().isValid()) {
        fromSqlError(q.lastError(), error);
        return false;
    }
    return true;
}

std::optional<bool> CatalogueDatabase::hasRows(const QString& sql, const QVariantList& values,
                                               DbError* error)
{
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (!prepareAndRun(q, sql, values, error))
        return std::nullopt;
    const bool any = q.next();
    if (!any && q.lastError().isValid()) {
        fromSqlError(q.lastError(), error);
        return std::nullopt;
    }
    return any;
}

bool CatalogueDatabase::updateRow(qint64 id, const QList<QPair<QString, QVariant>>& columns,
                                  DbError* error)
{
    if (columns.isEmpty())
        return true;
    QString sql = QStringLiteral("UPDATE Tables SET ");
    QVariantList values;
    for (int i = 0; i < columns.size(); ++i) {
        if (i)
            sql += QStringLiteral(", ");
        sql += columns[i].first + QStringLiteral(" = ?");
        values.append(columns[i].second);
    }
    sql += QStringLiteral(" WHERE ID = ?");
    values.append(id);
    int affected = 0;
    if (!execute(sql, values, error, &affected))
        return false;
    if (affected == 0) {
        setError(error, 3021, QStringLiteral("No table in the catalogue has the ID %1.").arg(id));
        return false;
    }
    return true;
}

bool CatalogueDatabase::beginTransaction(DbError* error)
{
    if (!execute(QStringLiteral("BEGIN IMMEDIATE"), {}, error))
        return false;
    m_inTransaction = true;
    return true;
}

bool CatalogueDatabase::commit(DbError* error)
{
    if (!execute(QStringLiteral("COMMIT"), {}, error))
        return false;
    m_inTransaction = false;
    return true;
}

bool CatalogueDatabase::rollback(DbError* error)
{
    const bool ok = execute(QStringLiteral("ROLLBACK"), {}, error);
    m_inTransaction = false;
    return ok;
}

bool CatalogueDatabase::backupTo(const QString& destination, DbError* error)
{
    return execute(QStringLiteral("VACUUM INTO ?"), {destination}, error);
}

Transaction::Transaction(CatalogueDatabase& db, DbError* error) : m_db(db)
{
    m_active = m_db.beginTransaction(error);
}

Transaction::~Transaction()
{
    rollback();
}

bool Transaction::commit(DbError* error)
{
    if (!m_active)
        return false;
    if (!m_db.commit(error)) {
        rollback();
        return false;
    }
    m_active = false;
    return true;
}

void Transaction::rollback()
{
    if (m_active) {
        m_db.rollback();
        m_active = false;
    }
}

} // namespace ludora
