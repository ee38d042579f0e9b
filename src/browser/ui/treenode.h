#pragma once

#include <QString>
#include <QTreeWidgetItem>

namespace ludora {

// One node of the catalogue tree: the root, a table or one of a table's six
// detail lines. Besides its text and icon it carries the key ("X" + ID), the
// tag (the table's FileName, "X1" for the root, "X" for a detail line), its
// image key and its 1-based position in creation order.
class TreeNode : public QTreeWidgetItem {
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 1;

    TreeNode(QString key, const QString& text, QString tag, const QString& imageKey, int position);

    const QString& key() const { return m_key; }
    const QString& tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }
    const QString& imageKey() const { return m_imageKey; }
    void setImageKey(const QString& imageKey);
    int position() const { return m_position; }

    bool isRoot() const { return m_tag == QLatin1String("X1"); }
    bool isDetail() const { return m_tag == QLatin1String("X"); }
    bool isTable() const { return !isRoot() && !isDetail(); }

private:
    QString m_key;
    QString m_tag;
    QString m_imageKey;
    int m_position;
};

inline TreeNode* asNode(QTreeWidgetItem* item)
{
    return item && item->type() == TreeNode::Type ? static_cast<TreeNode*>(item) : nullptr;
}

} // namespace ludora
