#pragma once

#include <QString>

class QWidget;

namespace ludora {

// What the details panel needs of the window around it: the tree's selected
// node, the controls the edit state locks, the status bar and the filter box.
class DetailsHost {
public:
    virtual ~DetailsHost() = default;

    // What the tree's selected node is.
    enum class NodeKind { None, Root, Table, Detail };

    // The tree's selected node: its kind, tag (a table's FileName), text and
    // 1-based position; empty texts and 0 when none.
    virtual bool treeHasNodes() const = 0;
    virtual NodeKind selectedNodeKind() const = 0;
    virtual QString selectedNodeTag() const = 0;
    virtual QString selectedNodeText() const = 0;
    virtual int selectedNodeIndex() const = 0;
    virtual void setSelectedNodeIcon(const QString& iconKey) = 0;
    // A saved record whose file name changed: the selected table node names the new file.
    virtual void setSelectedNodeTag(const QString& fileName) = 0;

    // The edit state's locks outside the panel: cboFilter, cboFilterDet,
    // cmdOperator, tvwDB, cmdGo, cmdPlay and the menus File and Utilities.
    virtual void setBrowsingEnabled(bool enabled) = 0;

    // Status bar panels 2 to 4 (current table, times played, last played).
    virtual void setStatusPanel(int panel, const QString& text) = 0;
    virtual void setLastNodeIndex(int index) = 0;

    // The filter box: the key of the selected kind, and selecting a kind by key.
    virtual QString selectedFilterKey() const = 0;
    virtual void selectFilterKey(const QString& key) = 0;
    // Applies the filter again and rebuilds the tree.
    virtual void cmdGO_Click() = 0;

    // The main window's caption (message titles) and the owner of dialogs.
    virtual QString caption() const = 0;
    virtual QWidget* hostWidget() = 0;
};

} // namespace ludora
