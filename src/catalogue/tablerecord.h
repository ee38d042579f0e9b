#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <array>
#include <optional>

namespace ludora {

// The columns of Tables, in their catalogue order. Statements name their
// columns through these, so a row is read by what a value is, never by where
// it stands in a SELECT.
enum class TableColumn : quint8 {
    ID,
    DisplayName,
    FileName,
    Version,
    Author,
    Company,
    Year,
    ImageFile,
    FlyerFile,
    Notes,
    PinMame,
    Favorite,
    RulesFile,
    FileDate,
    RulesText,
    TimesPlayed,
    LastPlayed,
    DateAdded,
    CRC,
    VPSGameID,
    VPSTableID,
};
inline constexpr int kTableColumnCount = int(TableColumn::VPSTableID) + 1;

// The column's name in the catalogue.
QString columnName(TableColumn column);
// The column of that name, in any case; nullopt for a name Tables has not.
std::optional<TableColumn> tableColumnNamed(QStringView name);

// One row of Tables as a statement read it: the columns it selected, each by
// its name; a column it did not select reads as null.
class TableRecord {
public:
    const QVariant& value(TableColumn column) const { return m_values[size_t(column)]; }
    QString text(TableColumn column) const { return m_values[size_t(column)].toString(); }
    bool isNull(TableColumn column) const { return m_values[size_t(column)].isNull(); }
    qint64 id() const { return m_values[size_t(TableColumn::ID)].toLongLong(); }
    void set(TableColumn column, QVariant value) { m_values[size_t(column)] = std::move(value); }

private:
    std::array<QVariant, kTableColumnCount> m_values;
};

// A value written to one column.
struct ColumnValue {
    TableColumn column;
    QVariant value;
};

} // namespace ludora
