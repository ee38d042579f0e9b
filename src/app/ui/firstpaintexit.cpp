#include "app/ui/firstpaintexit.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

namespace ludora {

namespace {

class ExitAfterPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Queued behind what the paint started: the program ends when
            // idle, at once (tearing the window down is no part of its start).
            QTimer::singleShot(0, qApp, [] {
                std::fflush(nullptr);
                ::_exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

} // namespace

void exitAfterFirstPaintWhenAsked(QWidget& window)
{
    if (qEnvironmentVariableIsEmpty("LUDORA_EXIT_AFTER_FIRST_PAINT"))
        return;
    window.installEventFilter(new ExitAfterPaint(&window));
}

} // namespace ludora
