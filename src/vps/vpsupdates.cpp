#include "vps/vpsupdates.h"

#include "catalogue/statements.h"
#include "catalogue/cataloguedatabase.h"
#include "vps/vpsdatabase.h"

#include <QRegularExpression>
#include <QSet>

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

namespace {

struct OrderedVersion {
    QList<int> numbers;
    QChar letter; // null: none
};

std::optional<OrderedVersion> orderedVersion(const QString& text)
{
    // "v1.2", "1.2.0", "V 2.1a"; each number at most four digits, so that a date
    // written as a version ("20161122", "080116a") is not taken for one.
    static const QRegularExpression re(QStringLiteral("^v?\\s*(\\d{1,4}(?:\\.\\d{1,4}){0,4})([a-z])?$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    OrderedVersion v;
    for (const QString& part : m.captured(1).split(QLatin1Char('.')))
        v.numbers << part.toInt();
    while (v.numbers.size() > 1 && v.numbers.last() == 0)
        v.numbers.removeLast();
    if (m.capturedLength(2) > 0)
        v.letter = m.captured(2).front().toLower();
    return v;
}

bool sameAuthors(const VpsTableFile& a, const VpsTableFile& b)
{
    return !a.authors.isEmpty() && authorSet(a.authors) == authorSet(b.authors);
}

// A release marked MOD or VR where the table's release is not.
bool isOtherKind(const VpsTableFile& own, const VpsTableFile& other)
{
    for (const QLatin1String f : {QLatin1String("MOD"), QLatin1String("VR")})
        if (other.hasFeature(f) && !own.hasFeature(f))
            return true;
    return false;
}

} // namespace

std::optional<int> compareVpsVersions(const QString& a, const QString& b)
{
    const auto va = orderedVersion(a);
    const auto vb = orderedVersion(b);
    if (!va || !vb)
        return std::nullopt;
    const qsizetype n = std::max(va->numbers.size(), vb->numbers.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int x = i < va->numbers.size() ? va->numbers[i] : 0;
        const int y = i < vb->numbers.size() ? vb->numbers[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (va->letter != vb->letter)
        return va->letter < vb->letter ? -1 : 1; // no letter (null) comes first
    return 0;
}

std::optional<VpsUpdate> findVpsUpdate(const VpsDatabase& vps, const QString& gameId, const QString& tableFileId)
{
    const VpsGame* game = nullptr;
    const VpsTableFile* own = vps.tableFile(tableFileId, &game);
    if (!own || !game || game->id != gameId)
        return std::nullopt;
    const VpsTableFile* best = nullptr;
    for (const VpsTableFile& other : game->tableFiles) {
        if (other.id == own->id || other.tableFormat.compare(own->tableFormat, Qt::CaseInsensitive) != 0
            || !sameAuthors(*own, other) || isOtherKind(*own, other))
            continue;
        const auto newer = compareVpsVersions(other.version, own->version);
        if (!newer || *newer <= 0)
            continue;
        if (!best || compareVpsVersions(other.version, best->version).value_or(0) > 0)
            best = &other;
    }
    if (!best)
        return std::nullopt;
    return updateFrom(*game, *best);
}

std::optional<QList<VpsUpdate>> findVpsUpdates(CatalogueDatabase& db, const VpsDatabase& vps, DbError* error)
{
    QList<VpsUpdate> updates;
    const bool ok = statements::forEachVpsLinkedTable(
        db,
        [&](const TableRecord& q) {
            auto u = findVpsUpdate(vps, q.text(TableColumn::VPSGameID), q.text(TableColumn::VPSTableID));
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
