#include "browser/ui/cataloguetreemodel.h"

#include "ui/palettecolours.h"
#include "ui/smallicons.h"

#include <QBrush>
#include <QFont>

namespace ludora {

namespace {

qint8 imageIndex(const QString& key)
{
    return qint8(SmallIcons::keys().indexOf(key));
}

} // namespace

CatalogueTreeModel::CatalogueTreeModel(QObject* parent)
    : QAbstractItemModel(parent), m_detailImage(imageIndex(QStringLiteral("detail")))
{ }

void CatalogueTreeModel::clear()
{
    if (!m_hasRoot)
        return;
    beginResetModel();
    m_hasRoot = false;
    m_rootText.clear();
    m_rows.clear();
    endResetModel();
}

void CatalogueTreeModel::setTree(const QString& rootText, const QString& rootImage, TreeRows rows)
{
    beginResetModel();
    m_hasRoot = true;
    m_rootText = rootText;
    m_rootImage = imageIndex(rootImage);
    m_rows = std::move(rows);
    endResetModel();
}

int CatalogueTreeModel::nodeCount() const
{
    return m_hasRoot ? 1 + kNodesPerTable * m_rows.size() : 0;
}

QModelIndex CatalogueTreeModel::indexAt(int position) const
{
    if (position < 1 || position > nodeCount())
        return {};
    if (position == 1)
        return createIndex(0, 0, quintptr(1));
    const int offset = (position - 2) % kNodesPerTable;
    const int row = offset == 0 ? tableRowOf(position) : offset - 1;
    return createIndex(row, 0, quintptr(position));
}

CatalogueTreeModel::Kind CatalogueTreeModel::kindOf(const QModelIndex& index) const
{
    const int position = positionOf(index);
    if (position < 1 || index.model() != this)
        return Kind::None;
    if (position == 1)
        return Kind::Root;
    return (position - 2) % kNodesPerTable == 0 ? Kind::Table : Kind::Detail;
}

QString CatalogueTreeModel::keyOf(const QModelIndex& index) const
{
    if (kindOf(index) != Kind::Table)
        return {};
    return QStringLiteral("X") + QString::number(m_rows.id(tableRowOf(positionOf(index))));
}

QString CatalogueTreeModel::textOf(const QModelIndex& index) const
{
    const int position = positionOf(index);
    switch (kindOf(index)) {
    case Kind::Root: return m_rootText;
    case Kind::Table: return m_rows.displayName(tableRowOf(position));
    case Kind::Detail: return m_rows.detailLine(tableRowOf(position), (position - 2) % kNodesPerTable - 1);
    case Kind::None: break;
    }
    return {};
}

QString CatalogueTreeModel::tagOf(const QModelIndex& index) const
{
    switch (kindOf(index)) {
    case Kind::Root: return QStringLiteral("X1");
    case Kind::Table: return m_rows.fileName(tableRowOf(positionOf(index)));
    case Kind::Detail: return QStringLiteral("X");
    case Kind::None: break;
    }
    return {};
}

QString CatalogueTreeModel::imageKeyOf(const QModelIndex& index) const
{
    qint8 image = -1;
    switch (kindOf(index)) {
    case Kind::Root: image = m_rootImage; break;
    case Kind::Table: image = m_rows.image(tableRowOf(positionOf(index))); break;
    case Kind::Detail: image = m_detailImage; break;
    case Kind::None: break;
    }
    return image < 0 ? QString() : SmallIcons::keys().at(image);
}

void CatalogueTreeModel::setImageKey(const QModelIndex& index, const QString& imageKey)
{
    const Kind kind = kindOf(index);
    if (kind == Kind::Root)
        m_rootImage = imageIndex(imageKey);
    else if (kind == Kind::Table)
        m_rows.setImage(tableRowOf(positionOf(index)), imageIndex(imageKey));
    else
        return;
    Q_EMIT dataChanged(index, index, {Qt::DecorationRole, ImageKeyRole});
}

void CatalogueTreeModel::setTag(const QModelIndex& index, const QString& fileName)
{
    if (kindOf(index) != Kind::Table)
        return;
    m_rows.setFileName(tableRowOf(positionOf(index)), fileName);
    Q_EMIT dataChanged(index, index, {TagRole});
}

QModelIndex CatalogueTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0 || row >= rowCount(parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, 0, quintptr(1));
    const int parentPosition = positionOf(parent);
    if (parentPosition == 1)
        return createIndex(row, 0, quintptr(tablePosition(row)));
    return createIndex(row, 0, quintptr(parentPosition + 1 + row)); // a detail line
}

QModelIndex CatalogueTreeModel::parent(const QModelIndex& child) const
{
    switch (kindOf(child)) {
    case Kind::Table: return createIndex(0, 0, quintptr(1));
    case Kind::Detail: {
        const int row = tableRowOf(positionOf(child));
        return createIndex(row, 0, quintptr(tablePosition(row)));
    }
    case Kind::Root:
    case Kind::None: break;
    }
    return {};
}

int CatalogueTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return m_hasRoot ? 1 : 0;
    if (parent.column() != 0)
        return 0;
    switch (kindOf(parent)) {
    case Kind::Root: return m_rows.size();
    case Kind::Table: return TreeRows::kDetailLines;
    case Kind::Detail:
    case Kind::None: break;
    }
    return 0;
}

int CatalogueTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool CatalogueTreeModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

const QIcon& CatalogueTreeModel::icon(qint8 image) const
{
    static const QIcon none;
    if (image < 0 || size_t(image) >= m_icons.size())
        return none;
    QIcon& icon = m_icons[size_t(image)];
    if (icon.isNull())
        icon = SmallIcons::icon(SmallIcons::keys().at(image));
    return icon;
}

QVariant CatalogueTreeModel::data(const QModelIndex& index, int role) const
{
    const Kind kind = kindOf(index);
    if (kind == Kind::None)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole: return textOf(index);
    case Qt::DecorationRole: {
        const int position = positionOf(index);
        const qint8 image = kind == Kind::Root ? m_rootImage
            : kind == Kind::Table              ? m_rows.image(tableRowOf(position))
                                               : m_detailImage;
        return image < 0 ? QVariant() : QVariant(icon(image));
    }
    case Qt::FontRole:
        if (kind == Kind::Root) { // the root stands out: bold and blue
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ForegroundRole: return kind == Kind::Root ? QVariant(QBrush(rootText())) : QVariant();
    case KeyRole: return keyOf(index);
    case TagRole: return tagOf(index);
    case ImageKeyRole: return imageKeyOf(index);
    case PositionRole: return positionOf(index);
    default: return {};
    }
}

Qt::ItemFlags CatalogueTreeModel::flags(const QModelIndex& index) const
{
    const Kind kind = kindOf(index);
    if (kind == Kind::None)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (kind == Kind::Detail)
        f |= Qt::ItemNeverHasChildren;
    return f;
}

} // namespace ludora
