// The tree's place during a build: its progress bar over the tree's own area,
// or the busy window while the main window is not on screen yet.

#include "browser/ui/treebuildstack.h"
#include "core/ui/frmsplash.h"
#include "support/testmain.h"

#include <QApplication>
#include <QProgressBar>
#include <QTreeView>
#include <QVBoxLayout>

using namespace ludora;

namespace {

frmSplash* visibleBusyWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* busy = qobject_cast<frmSplash*>(w); busy && busy->isVisible())
            return busy;
    return nullptr;
}

struct Holder {
    QWidget window;
    QTreeView* tree = new QTreeView;
    QProgressBar* progress = new QProgressBar;
    TreeBuildStack* stack = nullptr;
    Holder()
    {
        auto* layout = new QVBoxLayout(&window);
        stack = new TreeBuildStack(tree, progress);
        layout->addWidget(stack);
        window.resize(300, 400);
    }
};

} // namespace

class TestTreeBuildStack : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // On screen: the progress bar takes the tree's place with its percentage,
    // at the tree's own size, and the tree comes back afterwards.
    void progressStandsInTheTreesPlace()
    {
        Holder h;
        h.window.show();
        QApplication::processEvents();
        const QRect treeArea(h.tree->mapTo(&h.window, QPoint()), h.tree->size());
        QVERIFY(h.tree->isVisible());
        QVERIFY(!h.progress->isVisible());

        h.stack->beginBuild(4000);
        QVERIFY(h.stack->isBuilding());
        QVERIFY(!h.tree->isVisible());
        QVERIFY(h.progress->isVisible());
        QCOMPARE(QRect(h.stack->currentWidget()->mapTo(&h.window, QPoint()), h.stack->currentWidget()->size()),
                 treeArea);
        QVERIFY(treeArea.contains(QRect(h.progress->mapTo(&h.window, QPoint()), h.progress->size())));
        h.stack->setBuildProgress(1000);
        QCOMPARE(h.progress->text(), QStringLiteral("25%"));
        QVERIFY(!visibleBusyWindow());   // the window shows it itself

        h.stack->endBuild();
        QVERIFY(!h.stack->isBuilding());
        QVERIFY(h.tree->isVisible());
        QVERIFY(h.progress->isHidden());
    }

    // Before the window is on screen (the first scan of a new library) a long
    // build shows the busy window with the count; a short one shows nothing.
    void busyWindowWhileTheWindowIsNotShown_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("busy");
        QTest::newRow("60,000 tables") << 60000 << true;
        QTest::newRow("at the limit") << int(TreeBuildStack::kBusyWindowRows) << true;
        QTest::newRow("300 tables") << 300 << false;
    }
    void busyWindowWhileTheWindowIsNotShown()
    {
        QFETCH(int, rows);
        QFETCH(bool, busy);
        Holder h;
        h.stack->beginBuild(rows);
        frmSplash* window = visibleBusyWindow();
        QCOMPARE(window != nullptr, busy);
        if (window) {
            QCOMPARE(window->prgBusy->maximum(), rows);
            h.stack->setBuildProgress(rows / 2);
            QCOMPARE(window->prgBusy->value(), rows / 2);
        }
        h.stack->endBuild();
        QVERIFY(!visibleBusyWindow());
    }
};

LUDORA_TEST_MAIN(TestTreeBuildStack)
#include "test_treebuildstack.moc"
