#include "vps/ui/candidatedelegate.h"

#include "vps/ui/identifymodel.h"

#include <QComboBox>

namespace ludora {

QWidget* CandidateDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("cboCandidate"));
    combo->addItems(index.data(IdentifyModel::CandidatesRole).toStringList());
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // A pick is written at once, so the row shows it without leaving the cell.
    connect(combo, &QComboBox::activated, this, [this, combo] {
        combo->setProperty("picked", true);
        auto* self = const_cast<CandidateDelegate*>(this);
        Q_EMIT self->commitData(combo);
        Q_EMIT self->closeEditor(combo, QAbstractItemDelegate::SubmitModelCache);
    });
    return combo;
}

void CandidateDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = static_cast<QComboBox*>(editor);
    combo->setCurrentIndex(qMax(0, index.data(IdentifyModel::ChosenRole).toInt()));
}

void CandidateDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* combo = static_cast<QComboBox*>(editor);
    // Only a real pick counts: leaving the cell without one decides nothing.
    if (combo->property("picked").toBool() && combo->currentIndex() >= 0)
        model->setData(index, combo->currentIndex(), IdentifyModel::ChosenRole);
}

} // namespace ludora
