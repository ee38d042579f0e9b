#include "pictures/ui/pictureview.h"

#include "pictures/cdibsection.h"

#include <QKeyEvent>
#include <QPainter>

namespace ludora {

PictureView::PictureView(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureView::setPicture(const cDIBSection* picture)
{
    m_picture = picture;
    update();
}

void PictureView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    if (m_picture)
        m_picture->PaintPicture(p, 0, 0, -1, -1, 0, 0, QPainter::CompositionMode_Source);
}

void PictureView::keyReleaseEvent(QKeyEvent* event)
{
    // Ctrl+F2 is the 1:2 scale entry; only F2 on its own saves.
    const auto chords = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (event->key() == Qt::Key_F2 && !event->isAutoRepeat() && !(event->modifiers() & chords)) {
        Q_EMIT f2Released();
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

} // namespace ludora
