#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace ludora {

// Watches an X11 display for the simulator's windows of one table, driven by the
// X server's events (new, destroyed and renamed windows), never by polling.
// While a window titled busyTitle exists the table is being played; once such a
// window has been seen and is gone, the window titled tableTitle is asked to
// close and finished() is sent. The close request goes to the window itself
// (WM_DELETE_WINDOW) when it takes one, as a cabinet often runs no window
// manager; otherwise it is the EWMH request (_NET_CLOSE_WINDOW) to the manager.
// With an owner set, only windows of the launch's processes count (_NET_WM_PID,
// else the X client's process through the X-Resource extension); the titles
// alone decide only while no window with such a title tells its owner.
class X11TitleWatch : public QObject {
    Q_OBJECT
public:
    // display: an X display name such as ":0"; empty uses $DISPLAY.
    X11TitleWatch(const QString& display, const QString& busyTitle, const QString& tableTitle,
                  QObject* parent = nullptr);
    ~X11TitleWatch() override;

    // The launch whose windows count: the started process (0 while not started)
    // and the mark its processes carry (ProcessFamily). Looks again at once.
    void setOwner(qint64 startedPid, const QByteArray& mark);

    // False when the display could not be reached; the watch then never reports.
    bool isConnected() const;
    // A busy window of the launch is on screen now.
    bool busyWindowShown() const;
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
    qint64 windowOwner(quint32 window);
    void askToClose(quint32 window);

    struct Connection;
    std::unique_ptr<Connection> m_x;
    QString m_busyTitle;
    QString m_tableTitle;
    qint64 m_startedPid = 0;
    QByteArray m_mark;
    bool m_seenBusy = false;
    bool m_busyShown = false;
    bool m_finished = false;
};

} // namespace ludora
