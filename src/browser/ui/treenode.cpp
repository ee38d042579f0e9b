#include "browser/ui/treenode.h"

#include "ui/smallicons.h"

namespace ludora {

TreeNode::TreeNode(QString key, const QString& text, QString tag, const QString& imageKey, int position)
    : QTreeWidgetItem(Type), m_key(std::move(key)), m_tag(std::move(tag)), m_position(position)
{
    setText(0, text);
    setImageKey(imageKey);
}

void TreeNode::setImageKey(const QString& imageKey)
{
    m_imageKey = imageKey;
    setIcon(0, SmallIcons::icon(imageKey));
}

} // namespace ludora
