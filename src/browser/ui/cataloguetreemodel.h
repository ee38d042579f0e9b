#pragma once

#include "browser/ui/treerows.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <array>

namespace ludora {

// The catalogue tree over the rows of the applied selection: one root line that
// names the selection, a node per table below it, and each table's six detail
// lines below the table. Nodes are not stored: a node's index carries its
// position (1-based, in creation order: the root at 1, the n-th table at
// 2 + 7 * (n - 1), its detail lines at the six positions after it), and its
// text, tag, key and icon are read from the rows when the view asks, so detail
// lines and date texts cost nothing until a table is expanded and drawn.
//
// Besides the display roles, a node answers KeyRole ("X" + ID for a table,
// empty otherwise), TagRole (the table's FileName, "X1" for the root, "X" for a
// detail line), ImageKeyRole (its small icon's key) and PositionRole.
class CatalogueTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1, TagRole, ImageKeyRole, PositionRole };
    enum class Kind { None, Root, Table, Detail };
    static constexpr int kNodesPerTable = 1 + TreeRows::kDetailLines;

    explicit CatalogueTreeModel(QObject* parent = nullptr);

    // Removes every node.
    void clear();
    // The whole tree at once: the root with its text and icon, then the tables
    // of `rows` (taken over), each with the icon its row holds.
    void setTree(const QString& rootText, const QString& rootImage, TreeRows rows);

    // Nodes as the tree counts them: 1 + 7 per table, or 0 for an empty tree.
    int nodeCount() const;
    // The node at a position; invalid when there is none.
    QModelIndex indexAt(int position) const;
    static int positionOf(const QModelIndex& index) { return index.isValid() ? int(index.internalId()) : 0; }
    Kind kindOf(const QModelIndex& index) const;

    QString keyOf(const QModelIndex& index) const;
    QString textOf(const QModelIndex& index) const;
    QString tagOf(const QModelIndex& index) const;
    QString imageKeyOf(const QModelIndex& index) const;
    // The root's and a table's icon; a detail line keeps "detail".
    void setImageKey(const QModelIndex& index, const QString& imageKey);
    // A table's file after its record was saved under a new name.
    void setTag(const QModelIndex& index, const QString& fileName);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    static int tablePosition(int row) { return 2 + kNodesPerTable * row; }
    // The table row a table node or detail line belongs to.
    static int tableRowOf(int position) { return (position - 2) / kNodesPerTable; }
    const QIcon& icon(qint8 image) const;

    bool m_hasRoot = false;
    QString m_rootText;
    qint8 m_rootImage = -1;
    TreeRows m_rows;
    qint8 m_detailImage;
    mutable std::array<QIcon, 16> m_icons; // one per small icon, made on first use
};

} // namespace ludora
