#include "launch/x11titlewatch.h"

#include "launch/processfamily.h"

#include <QSet>
#include <QSocketNotifier>
#include <QVector>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/res.h>

#include <cstdlib>
#include <cstring>

namespace ludora {

struct X11TitleWatch::Connection {
    xcb_connection_t* conn = nullptr;
    xcb_ewmh_connection_t ewmh{};
    bool ewmhReady = false;
    bool resPresent = false; // the X-Resource extension tells a client's process
    xcb_atom_t wmProtocols = XCB_NONE;
    xcb_atom_t wmDeleteWindow = XCB_NONE;
    int screenNumber = 0;
    xcb_window_t root = XCB_NONE;
    QSocketNotifier* notifier = nullptr;
    QSet<xcb_window_t> watched; // windows whose title changes we hear about
    QVector<QPair<xcb_window_t, QString>> titled; // the last scan's named windows

    ~Connection()
    {
        delete notifier;
        if (ewmhReady)
            xcb_ewmh_connection_wipe(&ewmh);
        if (conn)
            xcb_disconnect(conn); // the server drops our event selections with the connection
    }
};

namespace {

QString propertyText(xcb_get_property_reply_t* reply, bool utf8)
{
    if (!reply)
        return {};
    const int length = xcb_get_property_value_length(reply);
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply));
    if (length <= 0 || !bytes)
        return {};
    return utf8 ? QString::fromUtf8(bytes, length) : QString::fromLatin1(bytes, length);
}

xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_NONE;
    std::free(r);
    return a;
}

} // namespace

X11TitleWatch::X11TitleWatch(const QString& display, const QString& busyTitle, const QString& tableTitle,
                             QObject* parent)
    : QObject(parent), m_x(std::make_unique<Connection>()), m_busyTitle(busyTitle), m_tableTitle(tableTitle)
{
    const QByteArray name = display.toLocal8Bit();
    m_x->conn = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &m_x->screenNumber);
    if (!m_x->conn || xcb_connection_has_error(m_x->conn)) {
        m_x.reset();
        return;
    }
    m_x->ewmhReady = xcb_ewmh_init_atoms_replies(&m_x->ewmh, xcb_ewmh_init_atoms(m_x->conn, &m_x->ewmh), nullptr) != 0;
    if (!m_x->ewmhReady || m_x->screenNumber >= m_x->ewmh.nb_screens) {
        m_x.reset();
        return;
    }
    m_x->root = m_x->ewmh.screens[m_x->screenNumber]->root;
    m_x->wmProtocols = internAtom(m_x->conn, "WM_PROTOCOLS");
    m_x->wmDeleteWindow = internAtom(m_x->conn, "WM_DELETE_WINDOW");
    const xcb_query_extension_reply_t* res = xcb_get_extension_data(m_x->conn, &xcb_res_id);
    m_x->resPresent = res && res->present;

    // New, destroyed and reparented top-level windows, and the window manager's client list.
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_x->conn, m_x->root, XCB_CW_EVENT_MASK, &rootMask);
    xcb_flush(m_x->conn);

    m_x->notifier = new QSocketNotifier(xcb_get_file_descriptor(m_x->conn), QSocketNotifier::Read);
    connect(m_x->notifier, &QSocketNotifier::activated, this, &X11TitleWatch::onReadable);
    scan();
}

X11TitleWatch::~X11TitleWatch() = default;

bool X11TitleWatch::isConnected() const
{
    return m_x != nullptr;
}

void X11TitleWatch::setOwner(qint64 startedPid, const QByteArray& mark)
{
    m_startedPid = startedPid;
    m_mark = mark;
    if (!m_finished && !m_seenBusy)
        scan();
}

bool X11TitleWatch::busyWindowShown() const
{
    return m_busyShown && !m_finished;
}

qint64 X11TitleWatch::windowOwner(quint32 window)
{
    xcb_connection_t* c = m_x->conn;
    uint32_t pid = 0;
    if (xcb_ewmh_get_wm_pid_reply(&m_x->ewmh, xcb_ewmh_get_wm_pid(&m_x->ewmh, window), &pid, nullptr) && pid > 0)
        return pid;
    if (!m_x->resPresent)
        return 0;
    // No _NET_WM_PID: the server knows which process the window's client is.
    xcb_res_client_id_spec_t whichClient{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    xcb_res_query_client_ids_reply_t* reply =
        xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &whichClient), nullptr);
    if (!reply)
        return 0;
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply); it.rem > 0; xcb_res_client_id_value_next(&it)) {
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)
            && xcb_res_client_id_value_value_length(it.data) >= 1) {
            pid = *xcb_res_client_id_value_value(it.data);
            break;
        }
    }
    std::free(reply);
    return pid;
}

void X11TitleWatch::askToClose(quint32 window)
{
    xcb_connection_t* c = m_x->conn;
    bool takesDelete = false;
    if (m_x->wmProtocols != XCB_NONE) {
        xcb_get_property_reply_t* protocols =
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, m_x->wmProtocols, XCB_ATOM_ATOM, 0, 64), nullptr);
        if (protocols && protocols->format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(protocols));
            const int n = xcb_get_property_value_length(protocols) / 4;
            for (int i = 0; i < n; ++i)
                takesDelete = takesDelete || atoms[i] == m_x->wmDeleteWindow;
        }
        std::free(protocols);
    }
    if (takesDelete) {
        // What a window manager would send: no manager needs to be running.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = m_x->wmProtocols;
        event.data.data32[0] = m_x->wmDeleteWindow;
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    } else {
        xcb_ewmh_request_close_window(&m_x->ewmh, m_x->screenNumber, window, XCB_CURRENT_TIME,
                                      XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    }
    // A round trip: the server has handled the request before finished() is told.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

bool X11TitleWatch::isFinished() const
{
    return m_finished;
}

void X11TitleWatch::onReadable()
{
    if (!m_x || m_finished)
        return;
    bool relevant = false;
    auto drain = [&](auto next) {
        while (xcb_generic_event_t* ev = next(m_x->conn)) {
            const uint8_t type = ev->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY || type == XCB_DESTROY_NOTIFY || type == XCB_REPARENT_NOTIFY) {
                relevant = true;
            } else if (type == XCB_PROPERTY_NOTIFY) {
                const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(ev);
                // A window's owner may be told after its title.
                if (p->atom == XCB_ATOM_WM_NAME || p->atom == m_x->ewmh._NET_WM_NAME
                    || p->atom == m_x->ewmh._NET_CLIENT_LIST || p->atom == m_x->ewmh._NET_WM_PID)
                    relevant = true;
            }
            std::free(ev);
        }
    };
    drain(xcb_poll_for_event);
    if (xcb_connection_has_error(m_x->conn)) {
        // The display went away: only the simulator's process end can end the wait now.
        m_x->notifier->setEnabled(false);
        return;
    }
    // A scan reads replies, and events that arrive meanwhile wait in xcb's queue
    // where the socket notifier cannot see them: look again until it is empty.
    for (int round = 0; relevant && round < 50 && !m_finished; ++round) {
        relevant = false;
        scan();
        drain(xcb_poll_for_queued_event);
    }
}

QStringList X11TitleWatch::windowTitles()
{
    QStringList titles;
    if (!m_x)
        return titles;
    xcb_connection_t* c = m_x->conn;

    QVector<xcb_window_t> windows;
    xcb_ewmh_get_windows_reply_t clients;
    const bool haveClients = xcb_ewmh_get_client_list_reply(
        &m_x->ewmh, xcb_ewmh_get_client_list(&m_x->ewmh, m_x->screenNumber), &clients, nullptr);
    if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, m_x->root), nullptr)) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
            windows.append(children[i]);
        std::free(tree);
    }
    if (haveClients) {
        // Under a reparenting window manager the named windows are its clients, not the root's children.
        for (uint32_t i = 0; i < clients.windows_len; ++i)
            if (!windows.contains(clients.windows[i]))
                windows.append(clients.windows[i]);
        xcb_ewmh_get_windows_reply_wipe(&clients);
    }

    // Hear about renames before reading the names, so no rename falls between the two.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    for (xcb_window_t w : windows) {
        if (!m_x->watched.contains(w)) {
            xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
            m_x->watched.insert(w);
        }
    }
    QVector<xcb_get_property_cookie_t> utf8Names;
    QVector<xcb_get_property_cookie_t> plainNames;
    for (xcb_window_t w : windows) {
        utf8Names.append(xcb_get_property(c, 0, w, m_x->ewmh._NET_WM_NAME, m_x->ewmh.UTF8_STRING, 0, 1024));
        plainNames.append(xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024));
    }
    QSet<xcb_window_t> alive;
    m_x->titled.clear();
    for (qsizetype i = 0; i < windows.size(); ++i) {
        xcb_get_property_reply_t* u = xcb_get_property_reply(c, utf8Names[i], nullptr);
        xcb_get_property_reply_t* p = xcb_get_property_reply(c, plainNames[i], nullptr);
        if (u || p)
            alive.insert(windows[i]);
        QString title = propertyText(u, true);
        if (title.isEmpty() && p)
            title = propertyText(p, p->type == m_x->ewmh.UTF8_STRING);
        std::free(u);
        std::free(p);
        if (!title.isEmpty()) {
            titles << title;
            m_x->titled.append({windows[i], title});
        }
    }
    m_x->watched.intersect(alive);
    return titles;
}

void X11TitleWatch::scan()
{
    if (!m_x || m_finished)
        return;
    windowTitles();
    struct Match {
        xcb_window_t window;
        bool busy;
        qint64 owner;
    };
    QVector<Match> matches;
    for (const auto& [window, title] : m_x->titled) {
        if (title == m_busyTitle || title == m_tableTitle)
            matches.append({window, title == m_busyTitle, 0});
    }
    // An image viewer showing "Visual Pinball - [a]" is no table of ours: with an
    // owner set, a window counts when its process belongs to the launch. Only when
    // no matching window tells its process do the titles decide alone.
    bool ownersKnown = false;
    const bool owned = m_startedPid > 0 || !m_mark.isEmpty();
    if (owned) {
        for (Match& m : matches) {
            m.owner = windowOwner(m.window);
            ownersKnown = ownersKnown || m.owner > 0;
        }
    }
    auto counts = [&](const Match& m) {
        return !owned || !ownersKnown || ProcessFamily::belongs(m.owner, m_startedPid, m_mark);
    };
    bool busy = false;
    xcb_window_t table = XCB_NONE;
    for (const Match& m : matches) {
        if (!counts(m))
            continue;
        if (m.busy)
            busy = true;
        else if (table == XCB_NONE)
            table = m.window;
    }
    m_busyShown = busy;
    if (busy) {
        if (!m_seenBusy) {
            m_seenBusy = true;
            Q_EMIT busyWindowAppeared();
        }
        return;
    }
    if (!m_seenBusy)
        return; // the table has not been shown yet
    m_finished = true;
    m_x->notifier->setEnabled(false);
    if (table != XCB_NONE)
        askToClose(table);
    Q_EMIT finished(table != XCB_NONE);
}

} // namespace ludora
