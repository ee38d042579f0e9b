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

// Counts the paint events of the widgets it watches.
struct PaintCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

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
        QVERIFY(!visibleBusyWindow()); // the window shows it itself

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

    // A build reports every few hundred rows; the bars repaint only when they
    // move a step (2%), so a long build spends its time on rows, not paints.
    void progressRepaintsInSteps_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("in the window") << true;
        QTest::newRow("in the busy window") << false;
    }
    void progressRepaintsInSteps()
    {
        QFETCH(bool, shown);
        Holder h;
        if (shown) {
            h.window.show();
            QApplication::processEvents();
        }
        const int total = 100000;
        h.stack->beginBuild(total);
        frmSplash* busy = visibleBusyWindow();
        QCOMPARE(busy == nullptr, shown);
        QProgressBar* bar = shown ? h.progress : busy->prgBusy;
        PaintCounter barPaints;
        bar->installEventFilter(&barPaints);
        QStringList texts;
        for (int done = 256; done <= total; done += 256) {
            h.stack->setBuildProgress(done);
            if (!texts.contains(bar->text()))
                texts << bar->text();
        }
        // 0%, 2%, ..., 98% (the busy window counts the rows): every step
        // shown, nothing in between.
        QCOMPARE(texts.size(), 50);
        QCOMPARE(texts.first(), shown ? QStringLiteral("0%") : QStringLiteral("0 of 100000"));
        QCOMPARE(texts.last(), shown ? QStringLiteral("98%") : QStringLiteral("98048 of 100000"));
        // A few paints per step at most (the busy window's bar paints as its
        // value and its window change), not one per report (390).
        const int limit = busy ? 3 * 50 : 50;
        QVERIFY2(barPaints.count >= 49 && barPaints.count <= limit, qPrintable(QString::number(barPaints.count)));
        h.stack->endBuild();
    }
};

LUDORA_TEST_MAIN(TestTreeBuildStack)
#include "test_treebuildstack.moc"
