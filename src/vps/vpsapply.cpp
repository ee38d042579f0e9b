#include "vps/vpsapply.h"

#include "catalogue/statements.h"
#include "catalogue/cataloguedatabase.h"
#include "vps/vpsdatabase.h"

namespace ludora {

namespace {

bool isEmptyValue(const QVariant& v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

QVariant textOrNull(const QString& s)
{
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

} // namespace

int applyVpsChoices(CatalogueDatabase& db, const VpsDatabase& vps, const QList<VpsChoice>& choices, bool overwrite,
                    DbError* error)
{
    Transaction transaction(db, error);
    if (!transaction.ok())
        return -1;
    int changed = 0;
    for (const VpsChoice& choice : choices) {
        const VpsGame* game = vps.game(choice.gameId);
        if (!game)
            continue;
        const VpsGame* owner = nullptr;
        const VpsTableFile* release = vps.tableFile(choice.tableFileId, &owner);
        if (owner != game) // a release of another game is no release of this one
            release = nullptr;

        const auto current = statements::vpsFieldsById(db, choice.rowId, error);
        if (!current)
            return -1; // the transaction rolls back
        if (current->isEmpty())
            continue; // the row went away meanwhile
        const TableRecord& row = current->first();

        QList<ColumnValue> columns;
        auto set = [&](TableColumn column, const QVariant& value) {
            const QVariant& old = row.value(column);
            if (old.isNull() != value.isNull() || old.toString() != value.toString())
                columns.append({column, value});
        };
        auto fill = [&](TableColumn column, const QString& value) {
            if (value.isEmpty())
                return;
            if (overwrite || isEmptyValue(row.value(column)))
                set(column, value);
        };
        set(TableColumn::VPSGameID, game->id);
        set(TableColumn::VPSTableID, textOrNull(release ? release->id : QString()));
        fill(TableColumn::Company, game->manufacturer);
        fill(TableColumn::Year, game->year > 0 ? QString::number(game->year) : QString());
        if (release) {
            fill(TableColumn::Author, release->authorsText());
            fill(TableColumn::Version, release->version);
        }
        if (columns.isEmpty())
            continue;
        if (!statements::updateTable(db, choice.rowId, columns, error))
            return -1;
        ++changed;
    }
    if (!transaction.commit(error))
        return -1;
    return changed;
}

} // namespace ludora
