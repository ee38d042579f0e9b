#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>

struct sqlite3_stmt;

namespace ludora {

// The current row of a statement while it is being walked. Valid only inside the
// step that produced it: the next step or a reset changes what it reads.
class CatalogueRow {
public:
    explicit CatalogueRow(sqlite3_stmt* statement) : m_statement(statement) { }

    int columnCount() const;
    QString columnName(int column) const;

    // The value as the catalogue holds it: an integer as qlonglong, a real as
    // double, text as QString, a blob as QByteArray, NULL as a null QVariant.
    QVariant value(int column) const;
    // The value read as one type (SQLite's own conversions: NULL gives "" and 0).
    QString text(int column) const;
    qint64 integer(int column) const;
    bool isNull(int column) const;

    // The value's storage class as SQLite reports it, and a text value's UTF-8
    // bytes as SQLite holds them (no copy, no decoding): large listings write
    // them out as they stand. Valid until the next step.
    enum class Type { Integer, Float, Text, Blob, Null };
    Type type(int column) const;
    QByteArrayView utf8(int column) const;

private:
    sqlite3_stmt* m_statement;
};

} // namespace ludora
