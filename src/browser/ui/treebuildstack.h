#pragma once

#include <QStackedWidget>
#include <memory>

class QProgressBar;

namespace ludora {

class frmSplash;

// The tree's place in the main window: the tree itself, or, while the tree is
// built, the build's progress bar with its percentage in the same area, so
// nothing else in the window moves or shows stale rows during a rebuild.
class TreeBuildStack : public QStackedWidget {
    Q_OBJECT
public:
    TreeBuildStack(QWidget* tree, QProgressBar* progress, QWidget* parent = nullptr);
    ~TreeBuildStack() override;

    // Builds this long or longer show their progress in the busy window while
    // the main window is not on screen yet.
    static constexpr int kBusyWindowRows = 2000;

    // Shows the progress page at 0 of total and paints it at once (the build
    // that follows keeps the event loop waiting).
    void beginBuild(int total);
    void setBuildProgress(int done);
    // The tree again, with the progress bar hidden.
    void endBuild();
    bool isBuilding() const { return currentIndex() == 1; }

private:
    // Before the main window has appeared (the first scan of a new library) a
    // long build shows the busy window with its progress instead.
    std::unique_ptr<frmSplash> m_busy;
    QWidget* m_tree;
    QProgressBar* m_progress;
    int m_shownPercent = 0;
};

} // namespace ludora
