// The catalogue tree of the main window: building it and its events.

#include "core/appcontext.h"
#include "browser/filterkinds.h"
#include "browser/ui/detailspanel.h"
#include "browser/ui/frmpinball.h"
#include "browser/ui/treebuildstack.h"
#include "browser/ui/treenode.h"
#include "catalogue/catalogdates.h"
#include "catalogue/filesystem.h"
#include "catalogue/yesno.h"
#include "ui/smallicons.h"
#include "ui/twips.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace ludora {

namespace {

// Column positions of one result set, looked up once per build.
struct TreeColumns {
    explicit TreeColumns(const RowSet& rows)
        : id(rows.columnIndex(u"ID")), displayName(rows.columnIndex(u"DisplayName")),
          fileName(rows.columnIndex(u"FileName")), favorite(rows.columnIndex(u"Favorite")),
          pinMame(rows.columnIndex(u"PinMame")), fileDate(rows.columnIndex(u"FileDate")),
          author(rows.columnIndex(u"Author")), company(rows.columnIndex(u"Company")),
          year(rows.columnIndex(u"Year")), lastPlayed(rows.columnIndex(u"LastPlayed")),
          dateAdded(rows.columnIndex(u"DateAdded"))
    {
    }
    int id, displayName, fileName, favorite, pinMame, fileDate, author, company, year, lastPlayed, dateAdded;
};

} // namespace

TreeNode* frmPinball::nodeAt(int position) const
{
    if (position < 1 || position > int(m_nodes.size()))
        return nullptr;
    return m_nodes[size_t(position - 1)];
}

void frmPinball::clearTree()
{
    const bool wasBuilding = m_building;
    m_building = true;
    tvwDB->clear();
    m_nodes.clear();
    m_root = nullptr;
    m_building = wasBuilding;
}

void frmPinball::Refresh_Tree(RowSet& rsPinball, const QString& /*sFilter*/)
{
    m_building = true;
    clearTree();
    tvwDB->setUpdatesEnabled(false);
    const int total = rsPinball.recordCount();
    m_treeStack->beginBuild(total);   // hides the tree, shows the progress bar in its place

    // The root names the selection.
    const FilterKind* kind = chosenKind();
    QString rootText = kind && !kind->text.isEmpty() ? kind->text : m_appliedFilter;
    if (valueFrameVisible())
        rootText += QLatin1Char(' ') + cmdOperator->text() + QLatin1Char(' ') + cboFilterDet->currentText();
    const QString rootImage = kind && !kind->icon.isEmpty() ? kind->icon : QStringLiteral("closed");
    m_root = new TreeNode(-1, rootText, QStringLiteral("X1"), rootImage, 1);
    m_root->setHighlighted(true);
    m_nodes.reserve(size_t(1 + 7 * total));
    m_nodes.push_back(m_root);

    const TreeColumns col(rsPinball);
    const QString fileDateCaption = QStringLiteral("File Date: ");
    const QString authorCaption = QStringLiteral("Author: ");
    const QString companyCaption = QStringLiteral("Company: ");
    const QString yearCaption = QStringLiteral("Year: ");
    const QString lastPlayedCaption = QStringLiteral("Last Played: ");
    const QString dateAddedCaption = QStringLiteral("Date Added: ");
    const QString detailTag = QStringLiteral("X");
    const QString detailImage = QStringLiteral("detail");

    QList<QTreeWidgetItem*> tables;
    tables.reserve(total);
    QList<QTreeWidgetItem*> details;
    for (rsPinball.moveFirst(); !rsPinball.atEnd(); rsPinball.moveNext()) {
        const int count = rsPinball.currentRow() + 1;
        if ((count & 255) == 0)
            m_treeStack->setBuildProgress(count);

        const QString fileName = rsPinball.field(col.fileName).toString();
        QString icon;
        if (!FileSystem::FileExists(fileName))
            icon = QStringLiteral("stop");
        else if (isYes(rsPinball.field(col.favorite)))
            icon = QStringLiteral("favorite");
        else if (isYes(rsPinball.field(col.pinMame)))
            icon = QStringLiteral("mame");
        else
            icon = QStringLiteral("pinball");

        const int position = int(m_nodes.size()) + 1;
        auto* table = new TreeNode(rsPinball.field(col.id).toLongLong(),
                                   rsPinball.field(col.displayName).toString(), fileName, icon, position);
        m_nodes.push_back(table);
        tables.append(table);

        const QString lines[6] = {
            fileDateCaption + generalDateText(rsPinball.field(col.fileDate)),
            authorCaption + rsPinball.field(col.author).toString(),
            companyCaption + rsPinball.field(col.company).toString(),
            yearCaption + rsPinball.field(col.year).toString(),
            lastPlayedCaption + generalDateText(rsPinball.field(col.lastPlayed)),
            dateAddedCaption + generalDateText(rsPinball.field(col.dateAdded)),
        };
        details.clear();
        for (int i = 0; i < 6; ++i) {
            auto* line = new TreeNode(-1, lines[i], detailTag, detailImage, position + 1 + i);
            m_nodes.push_back(line);
            details.append(line);
        }
        table->addChildren(details);
    }
    tvwDB->addTopLevelItem(m_root);
    m_root->addChildren(tables);

    m_root->setExpanded(true);
    m_root->setImageKey(QStringLiteral("open"));
    tvwDB->setUpdatesEnabled(true);
    m_treeStack->endBuild();
    m_building = false;
}

void frmPinball::SelectLastNode()
{
    if (m_lastNodeIndex == 0)
        return;
    TreeNode* node = nodeAt(m_lastNodeIndex);
    if (!node)
        return;
    m_building = true;
    tvwDB->setCurrentItem(node);
    m_building = false;
    tvwDB->scrollToItem(node);
    // Once the window has its real size, scroll again so the root stays in view where it can.
    QTimer::singleShot(0, this, [this, position = m_lastNodeIndex] {
        if (TreeNode* n = nodeAt(position); n && n == tvwDB->currentItem()) {
            tvwDB->scrollToTop();
            tvwDB->scrollToItem(n, QAbstractItemView::EnsureVisible);
        }
    });
    tvwDB_NodeClick();
}

bool frmPinball::treeHasNodes() const
{
    return !m_nodes.empty();
}

QString frmPinball::selectedNodeTag() const
{
    TreeNode* n = asNode(tvwDB->currentItem());
    return n ? n->tag() : QString();
}

void frmPinball::setSelectedNodeTag(const QString& fileName)
{
    TreeNode* n = asNode(tvwDB->currentItem());
    if (n && !n->isRoot() && !n->isDetail())
        n->setTag(fileName);
}

QString frmPinball::selectedNodeText() const
{
    TreeNode* n = asNode(tvwDB->currentItem());
    return n ? n->text(0) : QString();
}

int frmPinball::selectedNodeIndex() const
{
    TreeNode* n = asNode(tvwDB->currentItem());
    return n ? n->position() : 0;
}

void frmPinball::setSelectedNodeIcon(const QString& iconKey)
{
    if (TreeNode* n = asNode(tvwDB->currentItem()))
        n->setImageKey(iconKey);
}

void frmPinball::tvwDB_NodeClick()
{
    TreeNode* n = asNode(tvwDB->currentItem());
    if (!n)
        return;
    if (n->isRoot()) {
        ClearDetails();
    } else if (n->isTable()) {
        ShowDetails(n->tag());
        m_lastNodeIndex = n->position();
    }
}

void frmPinball::tvwDB_DblClick()
{
    TreeNode* n = asNode(tvwDB->currentItem());
    if (m_nodes.empty() || !n || !n->isTable() || !FileSystem::FileExists(n->tag()))
        return;
    bool isId = false;
    const qint64 id = detailText(0).toLongLong(&isId);
    if (isId)   // no record shown (its details failed to load): nothing to count or play
        playTable(n->tag(), n->text(0), id);
    ShowDetails(n->tag());
    n->setExpanded(false);
}

void frmPinball::tvwDB_EnterPressed()
{
    TreeNode* n = asNode(tvwDB->currentItem());
    if (!n || !n->isTable())
        return;
    setWindowState(windowState() | Qt::WindowMinimized);
    bool isId = false;
    const qint64 id = detailText(0).toLongLong(&isId);
    if (isId)
        playTable(n->tag(), n->text(0), id);
    ShowDetails(n->tag());
}

void frmPinball::tvwDB_RightClick(const QPoint& pos)
{
    TreeNode* n = asNode(tvwDB->currentItem());
    if (m_nodes.empty() || !n || n->isDetail() || n->position() < 2)
        return;
    const QPoint inTree = tvwDB->viewport()->mapTo(tvwDB, pos);
    if (pixelsToTwipsX(inTree.x(), tvwDB) >= 2350)
        return;
    mnufavorites->popup(tvwDB->viewport()->mapToGlobal(pos));
}

bool frmPinball::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tvwDB && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            tvwDB_EnterPressed();
        // Any key refreshes the notes preview for the selected table (after the
        // tree has moved its selection).
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (TreeNode* n = asNode(tvwDB->currentItem()))
                    m_details->showNotesPreview(n->tag());
            },
            Qt::QueuedConnection);
    } else if (watched == tvwDB && event->type() == QEvent::KeyRelease) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
            mnuClip_Click();
            return true;
        }
    } else if (watched == tvwDB->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton)
            tvwDB_RightClick(mouse->position().toPoint());
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace ludora
