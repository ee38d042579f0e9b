#include "catalogue/rowset.h"

namespace ludora {

RowSet::RowSet(QStringList columns, QList<QVariant> values) : m_columns(std::move(columns)), m_values(std::move(values))
{
    for (int i = 0; i < m_columns.size(); ++i)
        m_index.insert(m_columns[i].toLower(), i);
}

int RowSet::columnIndex(QStringView name) const
{
    return m_index.value(name.toString().toLower(), -1);
}

QVariant RowSet::value(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return m_values[qsizetype(row) * m_columns.size() + column];
}

} // namespace ludora
