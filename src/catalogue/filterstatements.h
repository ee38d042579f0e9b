#pragma once

#include "catalogue/dberror.h"
#include "catalogue/tablerecord.h"

#include <QList>
#include <QVariant>
#include <functional>
#include <optional>

namespace ludora {

class CatalogueDatabase;
class CatalogueRow;

namespace statements {

// The rows the main window's tree and `ludora list` show: one filter and one
// order, chosen by the user (browser/filterkinds.h turns the choice into these).
struct TableFilter {
    // NeedsPatch, RomMissing, NotReady: the standalone check's results (readinessstatements.h).
    enum class Kind { All, PinMame, Favorites, VpOnly, NeedsPatch, RomMissing, NotReady, Compare };
    enum class Comparison { Greater, Less, NotEqual, Equal };
    Kind kind = Kind::All;
    // Compare only: Author, Company and Year compare as text without case,
    // FileDate and DateAdded as dates (value: a catalogue date), TimesPlayed as
    // a number.
    TableColumn column = TableColumn::Author;
    Comparison comparison = Comparison::Equal;
    QVariant value;
};

struct TableOrder {
    // DisplayName, Year, Author, Company (as text without case), DateAdded,
    // TimesPlayed; ties keep the order the tables were added in.
    TableColumn column = TableColumn::DisplayName;
    bool descending = false;
};

// Does any row pass the filter?
std::optional<bool> anyFilteredTable(CatalogueDatabase& db, const TableFilter& filter, DbError* error = nullptr);
// The given columns of the rows that pass, in the order; onRow returns false to stop.
bool forEachFilteredTable(CatalogueDatabase& db, const TableFilter& filter, const TableOrder& order,
                          const QList<TableColumn>& columns, const std::function<bool(const TableRecord&)>& onRow,
                          DbError* error = nullptr);
// The same rows as the catalogue holds them, column c being columns[c]: for a
// listing written straight from SQLite's own values (`ludora list --json`).
bool forEachFilteredRow(CatalogueDatabase& db, const TableFilter& filter, const TableOrder& order,
                        const QList<TableColumn>& columns, const std::function<bool(const CatalogueRow&)>& onRow,
                        DbError* error = nullptr);
// The values the filter's value box offers for a column: for text columns the
// distinct non-empty values ("MÜLLER" and "Müller" are one), else every distinct
// value, sorted.
std::optional<QList<QVariant>> distinctFilterValues(CatalogueDatabase& db, TableColumn column,
                                                    DbError* error = nullptr);

} // namespace statements
} // namespace ludora
