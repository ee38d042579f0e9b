#pragma once

#include <QString>

struct sqlite3;

namespace ludora::test {

// Another program's connection to a catalogue file: plain SQLite with none of
// the program's own settings (no journal mode switch, no functions). Tests use
// it to hold a write lock or to write a catalogue the way another copy would.
class PlainConnection {
public:
    explicit PlainConnection(const QString& path);
    ~PlainConnection();
    PlainConnection(const PlainConnection&) = delete;
    PlainConnection& operator=(const PlainConnection&) = delete;

    bool isOpen() const { return m_db != nullptr; }
    // Runs one or more statements; false (and the reason in lastError) when refused.
    bool exec(const QString& sql);
    QString lastError() const { return m_lastError; }
    void close();

private:
    sqlite3* m_db = nullptr;
    QString m_lastError;
};

} // namespace ludora::test
