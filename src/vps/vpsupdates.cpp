#include "vps/vpsupdates.h"

#include "catalogue/statements.h"
#include "catalogue/catalogdates.h"
#include "catalogue/cataloguedatabase.h"
#include "vps/vpsdatabase.h"

#include <QSet>
#include <QTimeZone>

namespace ludora {

namespace {

QSet<QString> authorSet(const QStringList& authors)
{
    QSet<QString> set;
    for (const QString& a : authors)
        set.insert(a.trimmed().toCaseFolded());
    return set;
}

VpsUpdate updateFrom(const VpsGame& game, const VpsTableFile& release)
{
    VpsUpdate u;
    u.gameId = game.id;
    u.tableFileId = release.id;
    u.version = release.version;
    u.authors = release.authors;
    u.url = release.firstUrl();
    return u;
}

} // namespace

QString VpsUpdate::message() const
{
    return QStringLiteral("Update available: %1 by %2").arg(version, authors.join(QStringLiteral(", ")));
}

std::optional<VpsUpdate> findVpsUpdate(const VpsDatabase& vps, const QString& gameId, const QString& tableFileId,
                                       const QDateTime& fileDate)
{
    const VpsGame* game = nullptr;
    const VpsTableFile* own = vps.tableFile(tableFileId, &game);
    if (!own || !game || game->id != gameId)
        return std::nullopt;

    // A later release by the same people (all of this release's authors, maybe
    // more) in the same format: the newest of them.
    const QSet<QString> ownAuthors = authorSet(own->authors);
    const VpsTableFile* newest = nullptr;
    if (!ownAuthors.isEmpty()) {
        for (const VpsTableFile& other : game->tableFiles) {
            if (other.id == own->id || other.createdAt <= own->createdAt
                || other.tableFormat.compare(own->tableFormat, Qt::CaseInsensitive) != 0)
                continue;
            if (!authorSet(other.authors).contains(ownAuthors))
                continue;
            if (!newest || other.createdAt > newest->createdAt)
                newest = &other;
        }
    }
    if (newest)
        return updateFrom(*game, *newest);

    // The release itself changed after the file was written. Without a file
    // date nothing says the file is older.
    if (fileDate.isValid() && own->updatedAt > 0
        && QDateTime::fromMSecsSinceEpoch(own->updatedAt, QTimeZone::utc()) > fileDate)
        return updateFrom(*game, *own);
    return std::nullopt;
}

std::optional<QList<VpsUpdate>> findVpsUpdates(CatalogueDatabase& db, const VpsDatabase& vps, DbError* error)
{
    QList<VpsUpdate> updates;
    const bool ok = statements::forEachVpsLinkedTable(
        db,
        [&](const TableRecord& q) {
            const auto fileDate = fromCatalogueDate(q.value(TableColumn::FileDate));
            auto u = findVpsUpdate(vps, q.text(TableColumn::VPSGameID), q.text(TableColumn::VPSTableID),
                                   fileDate ? *fileDate : QDateTime());
            if (u) {
                u->rowId = q.id();
                u->displayName = q.text(TableColumn::DisplayName);
                u->fileName = q.text(TableColumn::FileName);
                updates.append(*u);
            }
            return true;
        },
        error);
    if (!ok)
        return std::nullopt;
    return updates;
}

} // namespace ludora
