#pragma once

#include <QString>
#include <QTreeWidgetItem>

namespace ludora {

// One node of the catalogue tree: the root, a table or one of a table's six
// detail lines. Besides its text and icon it carries the key ("X" + ID), the
// tag (the table's FileName, "X1" for the root, "X" for a detail line), its
// image key and its 1-based position in creation order.
//
// A catalogue of 100,000 tables has 700,001 nodes, so a node answers the view's
// questions from its own few members instead of storing a value per role.
class TreeNode : public QTreeWidgetItem {
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 1;

    // id: the table's ID (key "X" + id); -1 for the root and the detail lines, which have no key.
    TreeNode(qint64 id, QString text, QString tag, const QString& imageKey, int position);

    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant& value) override;

    QString key() const { return m_id < 0 ? QString() : QStringLiteral("X") + QString::number(m_id); }
    const QString& tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }
    QString imageKey() const;
    void setImageKey(const QString& imageKey);
    int position() const { return m_position; }
    // Bold blue text, as the root has.
    void setHighlighted(bool on);

    bool isRoot() const { return m_tag == QLatin1String("X1"); }
    bool isDetail() const { return m_tag == QLatin1String("X"); }
    bool isTable() const { return !isRoot() && !isDetail(); }

private:
    qint64 m_id;
    QString m_text;
    QString m_tag;
    int m_position;
    qint8 m_image;   // index into the small icons' keys
    bool m_highlighted = false;
};

inline TreeNode* asNode(QTreeWidgetItem* item)
{
    return item && item->type() == TreeNode::Type ? static_cast<TreeNode*>(item) : nullptr;
}

} // namespace ludora
