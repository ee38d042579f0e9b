#include "ui/picturebox.h"

#include <QPainter>

namespace ludora {

PictureBox::PictureBox(QWidget* parent) : QFrame(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::setPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void PictureBox::clear()
{
    m_picture = QImage();
    update();
}

void PictureBox::setPlaceholderText(const QString& text)
{
    m_placeholder = text;
    update();
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    {
        QPainter p(this);
        const QRect area = contentsRect();
        if (m_picture.isNull()) {
            // A framed box is a well to look into: the base colour, like a list.
            p.fillRect(rect(), palette().color(frameShape() == QFrame::NoFrame ? QPalette::Window : QPalette::Base));
            if (!m_placeholder.isEmpty()) {
                p.setPen(palette().color(QPalette::PlaceholderText));
                p.drawText(area.adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, m_placeholder);
            }
        } else {
            if (area != rect())
                p.fillRect(rect(), palette().color(QPalette::Window));
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(area, m_picture);
        }
    }
    QFrame::paintEvent(event); // the frame, if any, over the edges
}

} // namespace ludora
