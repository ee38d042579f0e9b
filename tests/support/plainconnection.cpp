#include "support/plainconnection.h"

#include <sqlite3.h>

namespace ludora::test {

PlainConnection::PlainConnection(const QString& path)
{
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        m_lastError = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    sqlite3_busy_timeout(m_db, 5000);
}

PlainConnection::~PlainConnection()
{
    close();
}

bool PlainConnection::exec(const QString& sql)
{
    if (!m_db)
        return false;
    char* message = nullptr;
    const bool ok = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK;
    m_lastError = ok ? QString() : QString::fromUtf8(message);
    sqlite3_free(message);
    return ok;
}

void PlainConnection::close()
{
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

} // namespace ludora::test
