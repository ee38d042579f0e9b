#include "vps/ui/identifymodel.h"

#include "catalogue/filesystem.h"
#include "ui/palettecolours.h"
#include "vps/vpsdatabase.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPalette>

namespace ludora {

namespace {

// A quarter of the way from the palette's base colour to tint.
QColor tintedBase(const QColor& tint)
{
    return tinted(QPalette().color(QPalette::Base), tint, 0.25);
}

// The last part of a path, split at "/" or, for a path written on Windows, "\".
QString fileNameOf(const QString& path)
{
    return path.mid(std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
}

} // namespace

QString identifyDecisionText(IdentifyModel::Decision decision)
{
    switch (decision) {
    case IdentifyModel::Decision::Open: return {};
    case IdentifyModel::Decision::Accepted: return QStringLiteral("accepted");
    case IdentifyModel::Decision::Rejected: return QStringLiteral("rejected");
    case IdentifyModel::Decision::Applied: return QStringLiteral("applied");
    }
    return {};
}

int verdictAttentionOrder(VpsVerdict verdict)
{
    switch (verdict) {
    case VpsVerdict::Ambiguous: return 0;
    case VpsVerdict::Likely: return 1;
    case VpsVerdict::Sure: return 2;
    case VpsVerdict::None: return 3;
    }
    return 3;
}

IdentifyModel::IdentifyModel(QObject* parent) : QAbstractTableModel(parent) { }

void IdentifyModel::setMatches(std::shared_ptr<const VpsDatabase> vps, const QList<VpsEvidence>& evidence,
                               const QList<VpsMatch>& matches)
{
    beginResetModel();
    m_vps = std::move(vps);
    m_rows.clear();
    m_rows.reserve(matches.size());
    QHash<qint64, const VpsEvidence*> byId;
    for (const VpsEvidence& e : evidence)
        byId.insert(e.id, &e);
    for (const VpsMatch& m : matches) {
        Row r;
        r.id = m.id;
        r.match = m;
        // The matcher's proposal; a row without one ("none") starts with nothing
        // chosen, its candidates still in the drop-down.
        r.chosen = -1;
        for (int i = 0; i < m.candidates.size() && !m.gameId.isEmpty(); ++i) {
            if (m.candidates.at(i).gameId == m.gameId && m.candidates.at(i).tableFileId == m.tableFileId) {
                r.chosen = i;
                break;
            }
        }
        if (const VpsEvidence* e = byId.value(m.id)) {
            r.fileName = e->fileName;
            r.table = e->displayName.trimmed().isEmpty() ? FileSystem::GetFileName(e->fileName) : e->displayName;
        }
        m_rows.append(r);
    }
    endResetModel();
}

void IdentifyModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_vps.reset();
    endResetModel();
}

int IdentifyModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int IdentifyModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

const VpsCandidate* IdentifyModel::chosenCandidate(const Row& row) const
{
    if (row.chosen < 0 || row.chosen >= row.match.candidates.size())
        return nullptr;
    return &row.match.candidates.at(row.chosen);
}

QString IdentifyModel::gameText(const VpsCandidate& candidate) const
{
    const VpsGame* game = m_vps ? m_vps->game(candidate.gameId) : nullptr;
    return game ? game->title() : candidate.gameId;
}

QString IdentifyModel::releaseText(const VpsCandidate& candidate) const
{
    if (candidate.tableFileId.isEmpty() || !m_vps)
        return {};
    const VpsTableFile* release = m_vps->tableFile(candidate.tableFileId);
    if (!release)
        return candidate.tableFileId;
    QStringList parts;
    if (!release->authors.isEmpty())
        parts << release->authorsText();
    if (!release->version.isEmpty())
        parts << release->version;
    return parts.join(QStringLiteral(", "));
}

QVariant IdentifyModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& r = m_rows.at(index.row());
    const VpsCandidate* c = chosenCandidate(r);
    const int column = index.column();

    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        switch (column) {
        case TableColumn: return role == Qt::ToolTipRole ? r.fileName : r.table;
        case FileColumn: return role == Qt::ToolTipRole ? r.fileName : fileNameOf(r.fileName);
        case GameColumn: return c ? gameText(*c) : QString();
        case ReleaseColumn: return c ? releaseText(*c) : QString();
        case VerdictColumn: return vpsVerdictText(r.match.verdict);
        case ScoreColumn: return c ? QString::number(c->score, 'f', 2) : QString();
        case DecisionColumn: return identifyDecisionText(r.decision);
        }
        break;
    case Qt::EditRole:
        if (column == GameColumn)
            return r.chosen;
        break;
    case SortRole:
        switch (column) {
        case TableColumn: return r.table.toLower();
        case FileColumn: return fileNameOf(r.fileName).toLower();
        case GameColumn: return c ? gameText(*c).toLower() : QString();
        case ReleaseColumn: return c ? releaseText(*c).toLower() : QString();
        case VerdictColumn: return verdictAttentionOrder(r.match.verdict);
        case ScoreColumn: return c ? c->score : -1.0;
        case DecisionColumn: return int(r.decision);
        }
        break;
    case VerdictRole: return vpsVerdictText(r.match.verdict);
    case ShowRole:
        return r.decision == Decision::Open ? vpsVerdictText(r.match.verdict) + QStringLiteral(" undecided")
                                            : vpsVerdictText(r.match.verdict);
    case CandidatesRole: {
        QStringList lines;
        for (const VpsCandidate& candidate : r.match.candidates) {
            QString line = gameText(candidate);
            const QString release = releaseText(candidate);
            if (!release.isEmpty())
                line += QStringLiteral(" - ") + release;
            lines << line + QStringLiteral("  [%1]").arg(candidate.score, 0, 'f', 2);
        }
        return lines;
    }
    case ChosenRole: return r.chosen;
    case RowIdRole: return r.id;
    case Qt::TextAlignmentRole:
        if (column == ScoreColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case Qt::ForegroundRole:
        if (r.decision == Decision::Rejected)
            return QBrush(QPalette().color(QPalette::Disabled, QPalette::Text));
        break;
    case Qt::BackgroundRole:
        // A tint of the palette's base, so that the palette's text stays readable
        // on it in a light or a dark scheme.
        if (r.decision == Decision::Accepted)
            return QBrush(tintedBase(QColor(40, 170, 60)));
        if (r.decision == Decision::Applied)
            return QBrush(tintedBase(QPalette().color(QPalette::Highlight)));
        break;
    case Qt::FontRole:
        if (column == DecisionColumn && r.decision != Decision::Open) {
            QFont f;
            f.setBold(true);
            return f;
        }
        break;
    default: break;
    }
    return {};
}

QVariant IdentifyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The score reads best from the highest down: its first click sorts that way.
    if (orientation == Qt::Horizontal && role == Qt::InitialSortOrderRole)
        return section == ScoreColumn ? int(Qt::DescendingOrder) : int(Qt::AscendingOrder);
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case TableColumn: return QStringLiteral("Table");
    case FileColumn: return QStringLiteral("File");
    case GameColumn: return QStringLiteral("Game");
    case ReleaseColumn: return QStringLiteral("Release");
    case VerdictColumn: return QStringLiteral("Verdict");
    case ScoreColumn: return QStringLiteral("Score");
    case DecisionColumn: return QStringLiteral("Decision");
    }
    return {};
}

Qt::ItemFlags IdentifyModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == GameColumn && index.row() < m_rows.size()
        && !m_rows.at(index.row()).match.candidates.isEmpty() && m_rows.at(index.row()).decision != Decision::Applied)
        f |= Qt::ItemIsEditable;
    return f;
}

bool IdentifyModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != GameColumn || (role != ChosenRole && role != Qt::EditRole))
        return false;
    bool ok = false;
    const int candidate = value.toInt(&ok);
    if (!ok)
        return false;
    choose(index.row(), candidate);
    return true;
}

int IdentifyModel::rowOfId(qint64 id) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).id == id)
            return i;
    return -1;
}

void IdentifyModel::rowChanged(int row)
{
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void IdentifyModel::choose(int row, int candidate)
{
    if (row < 0 || row >= m_rows.size())
        return;
    Row& r = m_rows[row];
    if (r.decision == Decision::Applied || candidate < -1 || candidate >= r.match.candidates.size())
        return;
    r.chosen = candidate;
    r.decision = candidate >= 0 ? Decision::Accepted : Decision::Rejected;
    rowChanged(row);
}

void IdentifyModel::setDecision(int row, Decision decision)
{
    if (row < 0 || row >= m_rows.size() || decision == Decision::Applied)
        return;
    Row& r = m_rows[row];
    if (r.decision == Decision::Applied)
        return;
    // Nothing to accept on a row without a candidate.
    if (decision == Decision::Accepted && !chosenCandidate(r))
        return;
    r.decision = decision;
    rowChanged(row);
}

int IdentifyModel::acceptAllSure()
{
    int accepted = 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        Row& r = m_rows[i];
        if (r.match.verdict != VpsVerdict::Sure || r.decision != Decision::Open || r.match.candidates.isEmpty())
            continue;
        if (r.chosen < 0)
            r.chosen = 0; // the matcher's own proposal comes first
        r.decision = Decision::Accepted;
        rowChanged(i);
        ++accepted;
    }
    return accepted;
}

QList<VpsChoice> IdentifyModel::acceptedChoices() const
{
    QList<VpsChoice> choices;
    for (const Row& r : m_rows) {
        const VpsCandidate* c = chosenCandidate(r);
        if (r.decision == Decision::Accepted && c)
            choices.append({r.id, c->gameId, c->tableFileId});
    }
    return choices;
}

void IdentifyModel::markAcceptedApplied()
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).decision == Decision::Accepted && chosenCandidate(m_rows.at(i))) {
            m_rows[i].decision = Decision::Applied;
            rowChanged(i);
        }
    }
}

int IdentifyModel::count(Decision decision) const
{
    int n = 0;
    for (const Row& r : m_rows)
        n += r.decision == decision ? 1 : 0;
    return n;
}

} // namespace ludora
