#include "ui/screenfit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ludora {

namespace {

const QScreen* screenFor(const QWidget* window)
{
    if (const QWidget* parent = window->parentWidget())
        return parent->window()->screen();
    if (const QScreen* own = window->screen())
        return own;
    return QGuiApplication::primaryScreen();
}

} // namespace

QSize roomOnScreen(const QWidget* window)
{
    const QScreen* s = screenFor(window);
    if (!s)
        return {};
    QSize room = s->availableGeometry().size();
    // The frame: the window's own once it has one, else the parent's, else a
    // typical title bar and border.
    QMargins frame(4, 30, 4, 4);
    const QWidget* framed = window->isVisible() ? window : window->parentWidget();
    if (framed && framed->window()->isVisible()) {
        const QRect outer = framed->window()->frameGeometry();
        const QRect inner = framed->window()->geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    }
    room.rwidth() -= frame.left() + frame.right();
    room.rheight() -= frame.top() + frame.bottom();
    return room;
}

void resizeWithinScreen(QWidget* window, QSize wanted)
{
    const QSize room = roomOnScreen(window);
    if (room.isValid())
        wanted = wanted.boundedTo(room);
    window->resize(wanted);
}

} // namespace ludora
