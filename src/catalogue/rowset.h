#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace ludora {

// The rows a query returned, held in memory, with a cursor over them. Field names
// are matched without regard to case ("fileName", "Displayname", "favorite").
class RowSet {
public:
    RowSet() = default;
    RowSet(QStringList columns, QList<QVariant> values);

    // BOF and EOF both true right after the query: no rows.
    bool isEmpty() const { return rowCount() == 0; }
    int recordCount() const { return rowCount(); }
    int rowCount() const { return m_columns.isEmpty() ? 0 : int(m_values.size() / m_columns.size()); }
    int columnCount() const { return int(m_columns.size()); }
    const QStringList& columnNames() const { return m_columns; }
    int columnIndex(QStringView name) const; // -1 when the set has no such column

    // Cursor.
    bool atEnd() const { return m_row >= rowCount(); }
    void moveFirst() { m_row = 0; }
    void moveNext() { ++m_row; }
    int currentRow() const { return m_row; }
    QVariant field(QStringView name) const { return value(m_row, name); }
    QVariant field(int column) const { return value(m_row, column); }

    // Random access.
    QVariant value(int row, int column) const;
    QVariant value(int row, QStringView name) const { return value(row, columnIndex(name)); }

private:
    QStringList m_columns;
    QHash<QString, int> m_index; // lower-case name -> column
    QList<QVariant> m_values; // row-major
    int m_row = 0;
};

} // namespace ludora
