#pragma once

#include <QStyledItemDelegate>

namespace ludora {

// The drop-down of a row's candidates in the review window's game column: the
// editor lists every candidate the matcher found, best first, and picking one
// chooses it for the row.
class CandidateDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

} // namespace ludora
