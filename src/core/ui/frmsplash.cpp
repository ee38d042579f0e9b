#include "core/ui/frmsplash.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace ludora {

frmSplash::frmSplash(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_ShowWithoutActivating);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    Frame1->setFrameShadow(QFrame::Raised);

    lblCompanyProduct = new QLabel(QStringLiteral("Starting:"), Frame1);
    lblCompanyProduct->setObjectName(QStringLiteral("lblCompanyProduct"));
    lblStat = new QLabel(QStringLiteral("Loading..."), Frame1);
    lblStat->setObjectName(QStringLiteral("lblStat"));
    lblStat->setFrameShape(QFrame::Panel);
    lblStat->setFrameShadow(QFrame::Sunken);
    lblStat->setAlignment(Qt::AlignCenter);
    lblStat->setMinimumHeight(28);
    QFont f = lblStat->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    lblStat->setFont(f);
    Label1 = new QLabel(QStringLiteral("Please Wait..."), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    prgBusy = new QProgressBar(Frame1);
    prgBusy->setObjectName(QStringLiteral("prgBusy"));
    prgBusy->setFormat(QStringLiteral("%v of %m"));
    prgBusy->hide();

    auto* inner = new QVBoxLayout(Frame1);
    inner->setContentsMargins(14, 12, 14, 12);
    inner->setSpacing(8);
    inner->addWidget(lblCompanyProduct);
    inner->addWidget(lblStat);
    inner->addWidget(prgBusy);
    inner->addWidget(Label1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Frame1);
    setMinimumWidth(320);
}

void frmSplash::setStatus(const QString& caption)
{
    lblStat->setText(caption);
    lblStat->repaint();
}

QString frmSplash::status() const
{
    return lblStat->text();
}

void frmSplash::setStatusHighlighted(bool on)
{
    lblStat->setFrameShadow(on ? QFrame::Raised : QFrame::Sunken);
    lblStat->setStyleSheet(on ? QStringLiteral("background: palette(highlight); color: palette(highlighted-text);")
                              : QString());
}

void frmSplash::setProgress(int done, int total)
{
    prgBusy->setMaximum(std::max(total, 1));
    prgBusy->setValue(std::min(done, prgBusy->maximum()));
    if (!prgBusy->isVisible()) {
        prgBusy->show();
        adjustSize();
    }
    prgBusy->repaint();
}

void frmSplash::showAndPaint()
{
    if (parentWidget()) {
        const QRect owner = parentWidget()->window()->frameGeometry();
        adjustSize();
        move(owner.center() - rect().center());
    }
    show();
    raise();
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frmSplash::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Let pending window events run, then draw at once.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    repaint();
}

} // namespace ludora
