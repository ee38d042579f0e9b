// The catalogue tree of the main window: building it and its events.

#include "core/appcontext.h"
#include "browser/filterkinds.h"
#include "browser/ui/detailspanel.h"
#include "browser/ui/frmpinball.h"
#include "core/parallelfor.h"

#include "catalogue/readinessstatements.h"
#include "browser/ui/cataloguetreemodel.h"
#include "browser/ui/treebuildstack.h"
#include "catalogue/filesystem.h"
#include "ui/smallicons.h"
#include "ui/twips.h"

#include <QComboBox>
#include <QFile>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <sys/stat.h>
#include <vector>

namespace ludora {

namespace {

// One stat() per table file: its file is there when it exists and is no folder.
bool tableFilePresent(const QString& path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

} // namespace

QModelIndex frmPinball::nodeAt(int position) const
{
    return m_tree->indexAt(position);
}

int frmPinball::nodeCount() const
{
    return m_tree->nodeCount();
}

void frmPinball::clearTree()
{
    const bool wasBuilding = m_building;
    m_building = true;
    m_tree->clear();
    m_building = wasBuilding;
}

void frmPinball::Refresh_Tree(TreeRows& rsPinball, const QString& /*sFilter*/)
{
    m_building = true;
    clearTree();
    TreeRows rows = std::move(rsPinball);
    rsPinball.clear();
    rows.squeeze();
    const int total = rows.size();
    m_treeStack->beginBuild(total); // hides the tree, shows the progress bar in its place

    // The root names the selection.
    const FilterKind* kind = chosenKind();
    QString rootText = kind && !kind->text.isEmpty() ? kind->text : m_appliedFilter;
    if (valueFrameVisible())
        rootText += QLatin1Char(' ') + cmdOperator->text() + QLatin1Char(' ') + cboFilterDet->currentText();
    const QString rootImage = kind && !kind->icon.isEmpty() ? kind->icon : QStringLiteral("closed");

    // Each table's icon: whether its file is missing, a favourite, or needs VPinMAME.
    const QStringList& keys = SmallIcons::keys();
    const auto stop = qint8(keys.indexOf(QStringLiteral("stop")));
    const auto favorite = qint8(keys.indexOf(QStringLiteral("favorite")));
    const auto mame = qint8(keys.indexOf(QStringLiteral("mame")));
    const auto pinball = qint8(keys.indexOf(QStringLiteral("pinball")));
    // ... or, as the standalone check found, will not play.
    const auto notReady = qint8(keys.indexOf(QStringLiteral("notready")));
    const QSet<qint64> unready = tablesNotReady(*m_ctx.catalogue).value_or(QSet<qint64>());
    // Each file test is a stat() that waits for the file system: they run on
    // every core, the progress bar kept on this thread.
    std::vector<char> present(static_cast<size_t>(total));
    ParallelForOptions onCores;
    onCores.itemsPerThread = 1024;
    onCores.progress = [this](qsizetype done) { m_treeStack->setBuildProgress(int(done)); };
    parallelFor(
        total, [&](qsizetype row) { present[size_t(row)] = tableFilePresent(rows.fileName(int(row))); }, onCores);
    for (int row = 0; row < total; ++row) {
        rows.setImage(row,
                      !present[size_t(row)]                ? stop
                          : unready.contains(rows.id(row)) ? notReady
                          : rows.favorite(row)             ? favorite
                          : rows.pinMame(row)              ? mame
                                                           : pinball);
    }
    m_tree->setTree(rootText, rootImage, std::move(rows));

    const QModelIndex root = m_tree->indexAt(1);
    tvwDB->expand(root);
    m_tree->setImageKey(root, QStringLiteral("open"));
    m_treeStack->endBuild();
    m_building = false;
}

void frmPinball::SelectLastNode()
{
    if (m_lastNodeIndex == 0)
        return;
    const QModelIndex node = nodeAt(m_lastNodeIndex);
    if (!node.isValid())
        return;
    m_building = true;
    tvwDB->setCurrentIndex(node);
    m_building = false;
    tvwDB->scrollTo(node);
    // Once the window has its real size, scroll again so the root stays in view where it can.
    QTimer::singleShot(0, this, [this, position = m_lastNodeIndex] {
        if (const QModelIndex n = nodeAt(position); n.isValid() && n == tvwDB->currentIndex()) {
            tvwDB->scrollToTop();
            tvwDB->scrollTo(n, QAbstractItemView::EnsureVisible);
        }
    });
    tvwDB_NodeClick();
}

bool frmPinball::treeHasNodes() const
{
    return m_tree->nodeCount() > 0;
}

DetailsHost::NodeKind frmPinball::selectedNodeKind() const
{
    switch (m_tree->kindOf(tvwDB->currentIndex())) {
    case CatalogueTreeModel::Kind::Root: return NodeKind::Root;
    case CatalogueTreeModel::Kind::Table: return NodeKind::Table;
    case CatalogueTreeModel::Kind::Detail: return NodeKind::Detail;
    case CatalogueTreeModel::Kind::None: break;
    }
    return NodeKind::None;
}

QString frmPinball::selectedNodeTag() const
{
    return m_tree->tagOf(tvwDB->currentIndex());
}

void frmPinball::setSelectedNodeTag(const QString& fileName)
{
    m_tree->setTag(tvwDB->currentIndex(), fileName); // table nodes only
}

QString frmPinball::selectedNodeText() const
{
    return m_tree->textOf(tvwDB->currentIndex());
}

int frmPinball::selectedNodeIndex() const
{
    return CatalogueTreeModel::positionOf(tvwDB->currentIndex());
}

void frmPinball::setSelectedNodeIcon(const QString& iconKey)
{
    m_tree->setImageKey(tvwDB->currentIndex(), iconKey);
}

void frmPinball::tvwDB_NodeClick()
{
    const QModelIndex n = tvwDB->currentIndex();
    switch (m_tree->kindOf(n)) {
    case CatalogueTreeModel::Kind::Root: ClearDetails(); break;
    case CatalogueTreeModel::Kind::Table:
        ShowDetails(m_tree->tagOf(n));
        m_lastNodeIndex = CatalogueTreeModel::positionOf(n);
        break;
    case CatalogueTreeModel::Kind::Detail:
    case CatalogueTreeModel::Kind::None: break;
    }
}

void frmPinball::tvwDB_DblClick()
{
    const QModelIndex n = tvwDB->currentIndex();
    if (m_tree->kindOf(n) != CatalogueTreeModel::Kind::Table)
        return;
    const QString tag = m_tree->tagOf(n);
    if (!FileSystem::FileExists(tag))
        return;
    bool isId = false;
    const qint64 id = detailText(0).toLongLong(&isId);
    if (isId) // no record shown (its details failed to load): nothing to count or play
        playTable(tag, m_tree->textOf(n), id);
    ShowDetails(tag);
    tvwDB->collapse(n);
}

void frmPinball::tvwDB_EnterPressed()
{
    const QModelIndex n = tvwDB->currentIndex();
    if (m_tree->kindOf(n) != CatalogueTreeModel::Kind::Table)
        return;
    const QString tag = m_tree->tagOf(n);
    setWindowState(windowState() | Qt::WindowMinimized);
    bool isId = false;
    const qint64 id = detailText(0).toLongLong(&isId);
    if (isId)
        playTable(tag, m_tree->textOf(n), id);
    ShowDetails(tag);
}

void frmPinball::tvwDB_RightClick(const QPoint& pos)
{
    if (m_tree->kindOf(tvwDB->currentIndex()) != CatalogueTreeModel::Kind::Table)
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
                if (const QModelIndex n = tvwDB->currentIndex(); n.isValid())
                    m_details->showNotesPreview(m_tree->tagOf(n));
            },
            Qt::QueuedConnection);
    } else if (watched == tvwDB && event->type() == QEvent::KeyRelease) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
            mnuClip_Click();
            return true;
        }
    } else if (watched == tvwDB && event->type() == QEvent::ContextMenu
               && static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        // The Menu key and Shift+F10 open the popup under the selected table.
        const QModelIndex n = tvwDB->currentIndex();
        if (m_tree->kindOf(n) == CatalogueTreeModel::Kind::Table) {
            const QRect r = tvwDB->visualRect(n);
            mnufavorites->popup(tvwDB->viewport()->mapToGlobal(QPoint(r.left() + 16, r.bottom())));
        }
        return true;
    } else if (watched == tvwDB->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton)
            tvwDB_RightClick(mouse->position().toPoint());
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace ludora
