#pragma once

// Shared by the launcher's tests: tables for the stand-in simulator, its logs and
// the FIFOs that hold it in play.

#include "support/ownxserver.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTest>
#include <QEventLoop>

#include <chrono>
#include <future>
#include <thread>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace ludora::test {

inline QString fakeSimulator()
{
    return QStringLiteral(FAKEVP_PATH);
}

// Writes a table file whose lines tell the stand-in what to do ("exit 3", "hold", "x11").
inline QString writeTable(const QString& path, const QStringList& script)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(script.join(QLatin1Char('\n')).toUtf8() + "\n");
    return path;
}

// The stand-in writes its logs, and looks for its FIFOs, in this folder.
inline void useLogFolder(const QString& folder)
{
    QDir().mkpath(folder);
    qputenv("FAKEVP_LOGDIR", folder.toLocal8Bit());
}

// Makes the FIFO that holds the stand-in for the table with that base name.
inline bool makeHold(const QString& folder, const QString& baseName)
{
    const QByteArray p = (folder + QLatin1Char('/') + baseName + QStringLiteral(".hold")).toLocal8Bit();
    return mkfifo(p.constData(), 0600) == 0;
}

// Lets the stand-in go on: opening and closing the FIFO ends its read.
inline void release(const QString& folder, const QString& baseName)
{
    const QByteArray p = (folder + QLatin1Char('/') + baseName + QStringLiteral(".hold")).toLocal8Bit();
    const int fd = ::open(p.constData(), O_WRONLY);
    if (fd >= 0)
        ::close(fd);
}

namespace detail {

inline QByteArray holdPath(const QString& folder, const QString& baseName)
{
    return QFile::encodeName(folder + QLatin1Char('/') + baseName + QStringLiteral(".hold"));
}

// Opens the FIFO's writing end: the open returns when the stand-in opens the
// reading end to wait on it. A stand-in that never comes is given up after
// timeout: the reading end is then opened here, which ends the open. -1 then.
inline int openWhenHeld(const QByteArray& fifo, std::chrono::milliseconds timeout)
{
    std::promise<int> result;
    std::future<int> done = result.get_future();
    std::thread opener([&] { result.set_value(::open(fifo.constData(), O_WRONLY)); });
    if (done.wait_for(timeout) == std::future_status::ready) {
        opener.join();
        return done.get();
    }
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    opener.join();
    const int writer = done.get();
    if (writer >= 0)
        ::close(writer);
    if (reader >= 0)
        ::close(reader);
    return -1;
}

} // namespace detail

// Whether a client on the display listens to the title changes of the window
// with that title (the watch of `ludora play` does, from the moment it has seen
// the window). Gives up after timeout.
inline bool waitUntilTitleWatched(const QString& display, const QByteArray& title, std::chrono::milliseconds timeout)
{
    xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    bool watched = false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!xcb_connection_has_error(c) && !watched && std::chrono::steady_clock::now() < deadline) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
        const int count = tree ? xcb_query_tree_children_length(tree) : 0;
        for (int i = 0; i < count && !watched; ++i) {
            const xcb_window_t w = xcb_query_tree_children(tree)[i];
            xcb_get_property_reply_t* name = xcb_get_property_reply(
                c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
            const bool titled = name
                && QByteArray(static_cast<const char*>(xcb_get_property_value(name)),
                              xcb_get_property_value_length(name))
                    == title;
            std::free(name);
            if (!titled)
                continue;
            xcb_get_window_attributes_reply_t* attributes =
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
            watched = attributes && (attributes->all_event_masks & XCB_EVENT_MASK_PROPERTY_CHANGE);
            std::free(attributes);
        }
        std::free(tree);
        if (!watched)
            std::this_thread::yield();
    }
    xcb_disconnect(c);
    return watched;
}

// Like release(), once the stand-in holds its player window open and `ludora
// play` on the display watches that window: the release ends the game, and a
// game that ends before the watch has seen it is one the watch never knew. A
// stand-in that never comes is given up after 30 s.
inline void releaseWhenWatched(const QString& folder, const QString& baseName, const QString& display)
{
    const int fd = detail::openWhenHeld(detail::holdPath(folder, baseName), std::chrono::seconds(30));
    if (fd < 0)
        return;
    waitUntilTitleWatched(display, "Visual Pinball - [" + baseName.toUtf8() + "*]", std::chrono::seconds(30));
    ::close(fd);
}

// The stand-in holding on its FIFO, kept holding until release(): wait() handles
// the program's events until the stand-in holds (false when it does not come
// within 30 s).
class HeldStandIn {
public:
    HeldStandIn(const QString& folder, const QString& baseName) : m_fifo(detail::holdPath(folder, baseName)) { }
    ~HeldStandIn() { release(); }
    HeldStandIn(const HeldStandIn&) = delete;
    HeldStandIn& operator=(const HeldStandIn&) = delete;

    bool wait()
    {
        QEventLoop loop;
        std::thread waiter([this, &loop] {
            m_fd = detail::openWhenHeld(m_fifo, std::chrono::seconds(30));
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        waiter.join();
        return m_fd >= 0;
    }
    // The stand-in's wait ends when the writing end closes.
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    QByteArray m_fifo;
    int m_fd = -1;
};

// The working folder, then one argument a line, then what happened later.
inline QStringList readLog(const QString& folder, const QString& baseName)
{
    QFile f(folder + QLatin1Char('/') + baseName + QStringLiteral(".log"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace ludora::test
