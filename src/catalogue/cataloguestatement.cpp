#include "catalogue/cataloguestatement.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <sqlite3.h>
#include <utility>

namespace ludora {

DbError engineError(sqlite3* db, int code)
{
    DbError error;
    error.number = code != SQLITE_OK ? code : -1;
    error.description = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("The catalogue is not open.");
    return error;
}

CatalogueStatement::CatalogueStatement(CatalogueStatement&& other) noexcept
    : m_statement(std::exchange(other.m_statement, nullptr))
{ }

CatalogueStatement& CatalogueStatement::operator=(CatalogueStatement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_statement);
        m_statement = std::exchange(other.m_statement, nullptr);
    }
    return *this;
}

CatalogueStatement::~CatalogueStatement()
{
    sqlite3_finalize(m_statement);
}

int CatalogueStatement::parameterCount() const
{
    return sqlite3_bind_parameter_count(m_statement);
}

void CatalogueStatement::bind(int index, const QString& text)
{
    if (text.isNull()) {
        bindNull(index);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text64(m_statement, index + 1, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                        SQLITE_UTF8);
}

void CatalogueStatement::bind(int index, qint64 value)
{
    sqlite3_bind_int64(m_statement, index + 1, value);
}

void CatalogueStatement::bindNull(int index)
{
    sqlite3_bind_null(m_statement, index + 1);
}

void CatalogueStatement::bind(int index, const QVariant& value)
{
    // The same storage the values always had: numbers as numbers, dates and times
    // as ISO text, everything else as its text.
    if (value.isNull()) {
        bindNull(index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong: bind(index, value.toLongLong()); break;
    case QMetaType::ULong:
    case QMetaType::ULongLong: bind(index, qint64(value.toULongLong())); break;
    case QMetaType::Double:
    case QMetaType::Float: sqlite3_bind_double(m_statement, index + 1, value.toDouble()); break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        if (bytes.isNull())
            bindNull(index);
        else
            sqlite3_bind_blob64(m_statement, index + 1, bytes.constData(), sqlite3_uint64(bytes.size()),
                                SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        if (!dateTime.isValid())
            bindNull(index);
        else
            bind(index, dateTime.toString(Qt::ISODateWithMs));
        break;
    }
    case QMetaType::QTime: {
        const QTime time = value.toTime();
        if (time.isNull())
            bindNull(index);
        else
            bind(index, time.toString(QStringLiteral("hh:mm:ss.zzz")));
        break;
    }
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        if (date.isNull())
            bindNull(index);
        else
            bind(index, date.toString(Qt::ISODate));
        break;
    }
    default: bind(index, value.toString()); break;
    }
}

bool CatalogueStatement::bindAll(const QVariantList& values, DbError* error)
{
    if (values.size() != parameterCount()) {
        if (error) {
            error->number = -1;
            error->description = QStringLiteral("Parameter count mismatch");
        }
        return false;
    }
    for (int i = 0; i < int(values.size()); ++i)
        bind(i, values[i]);
    return true;
}

CatalogueStatement::Step CatalogueStatement::step(DbError* error)
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return Step::Row;
    if (rc == SQLITE_DONE)
        return Step::Done;
    if (error)
        *error = lastError(rc);
    return Step::Failed;
}

bool CatalogueStatement::run(DbError* error, int* rowsAffected)
{
    Step s = step(error);
    while (s == Step::Row)
        s = step(error);
    if (s == Step::Done && rowsAffected)
        *rowsAffected = rowsChanged();
    reset();
    return s == Step::Done;
}

std::optional<bool> CatalogueStatement::hasRow(DbError* error)
{
    const Step s = step(error);
    reset();
    if (s == Step::Failed)
        return std::nullopt;
    return s == Step::Row;
}

void CatalogueStatement::reset()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

int CatalogueStatement::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

QString CatalogueStatement::columnName(int column) const
{
    return row().columnName(column);
}

qint64 CatalogueStatement::lastInsertId() const
{
    return sqlite3_last_insert_rowid(sqlite3_db_handle(m_statement));
}

int CatalogueStatement::rowsChanged() const
{
    return sqlite3_changes(sqlite3_db_handle(m_statement));
}

DbError CatalogueStatement::lastError(int code) const
{
    return engineError(m_statement ? sqlite3_db_handle(m_statement) : nullptr, code);
}

} // namespace ludora
