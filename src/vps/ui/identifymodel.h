#pragma once

#include "vps/vpsapply.h"
#include "vps/vpsmatcher.h"

#include <QAbstractTableModel>
#include <QList>
#include <memory>

namespace ludora {

class VpsDatabase;

// The rows of the review window: one catalogue row, what the matcher proposes
// for it, the candidate the user picked and what the user decided.
class IdentifyModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        TableColumn,
        FileColumn,
        GameColumn,
        ReleaseColumn,
        VerdictColumn,
        ScoreColumn,
        DecisionColumn,
        ColumnCount
    };
    enum class Decision { Open, Accepted, Rejected, Applied };
    enum Role {
        SortRole = Qt::UserRole + 1, // what the column sorts by
        VerdictRole, // "sure", "likely", "ambiguous", "none"
        CandidatesRole, // QStringList, one line per candidate (the drop-down)
        ChosenRole, // int, the picked candidate (-1: none)
        RowIdRole, // the catalogue ID
        ShowRole, // what the Show box filters on: the verdict, then " undecided" for an open row
    };

    struct Row {
        qint64 id = 0;
        QString table; // the name shown for the catalogue row
        QString fileName;
        VpsMatch match;
        int chosen = -1; // index into match.candidates
        Decision decision = Decision::Open;
    };

    explicit IdentifyModel(QObject* parent = nullptr);

    // Fills the model; vps stays shared with the caller (the texts come from it).
    void setMatches(std::shared_ptr<const VpsDatabase> vps, const QList<VpsEvidence>& evidence,
                    const QList<VpsMatch>& matches);
    void clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // ChosenRole on the game column picks a candidate.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    const Row& row(int r) const { return m_rows.at(r); }
    int rowOfId(qint64 id) const;

    // Picks candidate (or none with -1) for a row; picking one accepts the row.
    void choose(int row, int candidate);
    void setDecision(int row, Decision decision);
    // Accepts every open row whose verdict is "sure"; returns how many.
    int acceptAllSure();
    // The accepted rows with a candidate, as apply takes them.
    QList<VpsChoice> acceptedChoices() const;
    // After apply: the accepted rows become Applied.
    void markAcceptedApplied();
    int count(Decision decision) const;

    // "Name (Manufacturer Year)", and "authors, version" of a release.
    QString gameText(const VpsCandidate& candidate) const;
    QString releaseText(const VpsCandidate& candidate) const;

private:
    const VpsCandidate* chosenCandidate(const Row& row) const;
    void rowChanged(int row);

    std::shared_ptr<const VpsDatabase> m_vps;
    QList<Row> m_rows;
};

QString identifyDecisionText(IdentifyModel::Decision decision);
// The verdict column sorts the rows that need a look first: ambiguous,
// likely, sure, then none.
int verdictAttentionOrder(VpsVerdict verdict);

} // namespace ludora
