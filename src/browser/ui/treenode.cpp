/*
 * Answers the view's questions about column 0 from the node's own members and leaves other roles
 * to QTreeWidgetItem. The icon is kept as an index into SmallIcons::keys(), translated from its
 * key when set and back when read. Changes to text, icon or highlight end in emitDataChanged(),
 * without which the view would keep painting the old state.
 */
#include "browser/ui/treenode.h"

#include "ui/smallicons.h"

#include <QBrush>
#include <QFont>

namespace ludora {

TreeNode::TreeNode(qint64 id, QString text, QString tag, const QString& imageKey, int position)
    : QTreeWidgetItem(Type), m_id(id), m_text(std::move(text)), m_tag(std::move(tag)), m_position(position),
      m_image(qint8(SmallIcons::keys().indexOf(imageKey)))
{
}

// An unknown key was stored as -1 by indexOf() and comes back as an empty string.
QString TreeNode::imageKey() const
{
    return m_image < 0 ? QString() : SmallIcons::keys().at(m_image);
}

QVariant TreeNode::data(int column, int role) const
{
    if (column != 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
        return m_text;
    case Qt::DecorationRole:
        return m_image < 0 ? QVariant() : QVariant(SmallIcons::icon(SmallIcons::keys().at(m_image)));
    case Qt::FontRole:
        if (m_highlighted) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ForegroundRole:
        return m_highlighted ? QVariant(QBrush(QColor(0, 0, 255))) : QVariant();
    default:
        return QTreeWidgetItem::data(column, role);
    }
}

void TreeNode::setData(int column, int role, const QVariant& value)
{
    // The text must land in m_text, because data() never looks at the base class's copy.
    if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        m_text = value.toString();
        emitDataChanged();
        return;
    }
    QTreeWidgetItem::setData(column, role, value);
}

void TreeNode::setImageKey(const QString& imageKey)
{
    m_image = qint8(SmallIcons::keys().indexOf(imageKey));
    emitDataChanged();
}

void TreeNode::setHighlighted(bool on)
{
    m_highlighted = on;
    emitDataChanged();
}

} // namespace ludora
