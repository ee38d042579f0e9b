#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace ludora {

// The rows a query returned, held in memory. Field names
// are matched without regard to case ("fileName", "Displayname", "favorite").
class RowSet {
public:
    RowSet() = default;
    RowSet(QStringList columns, QList<QVariant> values);

    // No rows.
    bool isEmpty() const { return rowCount() == 0; }
    int recordCount() const { return rowCount(); }
    int rowCount() const { return m_columns.isEmpty() ? 0 : int(m_values.size() / m_columns.size()); }
    int columnCount() const { return int(m_columns.size()); }
    const QStringList& columnNames() const { return m_columns; }
    int columnIndex(QStringView name) const; // -1 when the set has no such column

    QVariant value(int row, int column) const;
    QVariant value(int row, QStringView name) const { return value(row, columnIndex(name)); }

private:
    QStringList m_columns;
    QHash<QString, int> m_index; // lower-case name -> column
    QList<QVariant> m_values; // row-major
};

} // namespace ludora
