#include "browser/ui/treebuildstack.h"

#include "core/ui/frmsplash.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace ludora {

TreeBuildStack::TreeBuildStack(QWidget* tree, QProgressBar* progress, QWidget* parent)
    : QStackedWidget(parent), m_tree(tree), m_progress(progress)
{
    setObjectName(QStringLiteral("treeStack"));
    addWidget(tree);

    // The progress page looks like the tree's empty background, the bar across
    // its middle.
    auto* page = new QFrame;
    page->setObjectName(QStringLiteral("treeProgressPage"));
    page->setFrameShape(QFrame::StyledPanel);
    page->setFrameShadow(QFrame::Sunken);
    page->setAutoFillBackground(true);
    page->setBackgroundRole(QPalette::Base);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->addStretch(1);
    progress->setParent(page);
    progress->setTextVisible(true);
    progress->setFormat(QStringLiteral("%p%"));
    progress->setAlignment(Qt::AlignCenter);
    layout->addWidget(progress);
    layout->addStretch(1);
    addWidget(page);
    progress->hide();
    setCurrentIndex(0);
}

TreeBuildStack::~TreeBuildStack() = default;

void TreeBuildStack::beginBuild(int total)
{
    if (!window()->isVisible() && total >= kBusyWindowRows) {
        m_busy = std::make_unique<frmSplash>();
        m_busy->lblCompanyProduct->hide(); // nothing is being started
        m_busy->setStatus(QStringLiteral("Filling the table list..."));
        m_busy->setProgress(0, total);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            m_busy->adjustSize();
            m_busy->move(screen->availableGeometry().center() - m_busy->rect().center());
        }
        m_busy->showAndPaint();
    }
    m_progress->setRange(0, std::max(total, 1));
    m_progress->setValue(0);
    m_shownPercent = 0;
    m_progress->show();
    setCurrentIndex(1);
    if (isVisible())
        repaint();
}

void TreeBuildStack::setBuildProgress(int done)
{
    // A repaint costs as much as hundreds of rows: the bars move in steps of
    // 2%, fifty times a build at most.
    const int percent = int(qint64(done) * 50 / m_progress->maximum()) * 2;
    if (percent == m_shownPercent)
        return;
    const bool newTenth = percent / 10 != m_shownPercent / 10;
    m_shownPercent = percent;
    m_progress->setValue(done); // repaints itself
    if (m_busy) {
        m_busy->setProgress(done, m_progress->maximum()); // repaints its bar
        // Every tenth the whole window: the window manager may have mapped it
        // only after its first paint, and the build leaves no time for the event loop.
        if (newTenth)
            m_busy->repaint();
    }
}

void TreeBuildStack::endBuild()
{
    m_progress->setValue(m_progress->maximum());
    m_progress->hide();
    setCurrentIndex(0);
    m_busy.reset();
}

} // namespace ludora
