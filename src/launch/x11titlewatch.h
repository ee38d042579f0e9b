#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace ludora {

// Watches an X11 display for the simulator's windows of one table, driven by the
// X server's events (new, destroyed and renamed windows), never by polling.
// While a window titled busyTitle exists the table is being played; once such a
// window has been seen and is gone, the window titled tableTitle is asked to
// close with the EWMH close request (_NET_CLOSE_WINDOW) and finished() is sent.
class X11TitleWatch : public QObject {
    Q_OBJECT
public:
    // display: an X display name such as ":0"; empty uses $DISPLAY.
    X11TitleWatch(const QString& display, const QString& busyTitle, const QString& tableTitle,
                  QObject* parent = nullptr);
    ~X11TitleWatch() override;

    // False when the display could not be reached; the watch then never reports.
    bool isConnected() const;
    bool isFinished() const;

    // The titles of the top-level windows as the watch sees them (for tests and logs).
    QStringList windowTitles();

Q_SIGNALS:
    void busyWindowAppeared();
    // closeRequested: a window titled tableTitle was found and asked to close.
    void finished(bool closeRequested);

private:
    void onReadable();
    void scan();

    struct Connection;
    std::unique_ptr<Connection> m_x;
    QString m_busyTitle;
    QString m_tableTitle;
    bool m_seenBusy = false;
    bool m_finished = false;
};

} // namespace ludora
