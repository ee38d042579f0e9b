#pragma once

#include <QIcon>
#include <QStringList>

namespace ludora {

// imlSmallIcons: the 13 small pictures the tree and the filter box draw from,
// painted as vectors so they stay sharp at 16 x 16 and at 2x.
namespace SmallIcons {

// The keys, in the image list's order.
const QStringList& keys();
bool contains(const QString& key);
QIcon icon(const QString& key); // an empty icon for an unknown key
QPixmap pixmap(const QString& key, int size, qreal devicePixelRatio = 1.0);

} // namespace SmallIcons
} // namespace ludora
