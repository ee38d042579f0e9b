#pragma once

#include <QStackedWidget>

class QProgressBar;

namespace ludora {

// The tree's place in the main window: the tree itself, or, while the tree is
// built, the build's progress bar with its percentage in the same area, so
// nothing else in the window moves or shows stale rows during a rebuild.
class TreeBuildStack : public QStackedWidget {
    Q_OBJECT
public:
    TreeBuildStack(QWidget* tree, QProgressBar* progress, QWidget* parent = nullptr);

    // Shows the progress page at 0 of total and paints it at once (the build
    // that follows keeps the event loop waiting).
    void beginBuild(int total);
    void setBuildProgress(int done);
    // The tree again, with the progress bar hidden.
    void endBuild();
    bool isBuilding() const { return currentIndex() == 1; }

private:
    QWidget* m_tree;
    QProgressBar* m_progress;
};

} // namespace ludora
