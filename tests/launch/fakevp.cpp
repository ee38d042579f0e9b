// A stand-in for the simulator in the launcher's tests.
//
// It writes what it was started with to $FAKEVP_LOGDIR/<table>.log: the working
// folder on the first line, then one argument per line. <table> is the name of
// the file named by the last argument, without its last four characters.
// What it does next comes from the table file itself (when the last argument,
// or that argument without a leading "-", names a readable file), one word a line:
//   exit N   end with status N (default 0)
//   hold     wait until $FAKEVP_LOGDIR/<table>.hold, a FIFO, is opened and closed
//   x11      show "Visual Pinball - [<table>]" and "Visual Pinball - [<table>*]" on
//            $DISPLAY, hold while both are shown, then take the second away and wait
//            for the EWMH close request for the first; writes "closed" to the log
//   x11one   the same with one window whose title loses its "*" when the hold ends
//            Either may be followed by options:
//              kiosk     no window manager: only a WM_DELETE_WINDOW sent to the
//                        window itself closes it (nobody listens on the root)
//              nodelete  the window does not take WM_DELETE_WINDOW
//              nopid     the window has no _NET_WM_PID
//   wrap     like a wrapper script: the rest of the table's lines run in a child
//            that outlives this process, which ends at once with the status so far
//   out TEXT print TEXT as a line on standard output (the rest of the line as it is)
//   err TEXT the same on standard error
//   signal N end by signal N (no core file)
// The x11 wait gives up after 30 seconds (an alarm ends the program).

#include <xcb/xcb.h>

#include <sys/resource.h>
#include <sys/types.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string tableName(const std::string& arg)
{
    const auto cut = arg.find_last_of("/\\");
    std::string name = cut == std::string::npos ? arg : arg.substr(cut + 1);
    return name.size() > 4 ? name.substr(0, name.size() - 4) : name;
}

void holdOn(const std::string& fifo)
{
    const int fd = open(fifo.c_str(), O_RDONLY);
    if (fd < 0)
        return;
    char buf[64];
    while (read(fd, buf, sizeof buf) > 0) { }
    close(fd);
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_NONE;
    free(r);
    return a;
}

struct WindowOptions {
    bool kiosk = false;
    bool takesDelete = true;
    bool tellsPid = true;
};

xcb_window_t showWindow(xcb_connection_t* c, xcb_screen_t* s, const std::string& title, xcb_atom_t netWmName,
                        xcb_atom_t utf8, const WindowOptions& options)
{
    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t values[] = {s->white_pixel};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, s->root, 0, 0, 200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      s->root_visual, XCB_CW_BACK_PIXEL, values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, uint32_t(title.size()),
                        title.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netWmName, utf8, 8, uint32_t(title.size()), title.data());
    const char wmClass[] = "vpinball\0VPinball";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass, wmClass);
    if (options.tellsPid) {
        const uint32_t pid = uint32_t(getpid());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    }
    if (options.takesDelete) {
        const xcb_atom_t deleteWindow = atom(c, "WM_DELETE_WINDOW");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1, &deleteWindow);
    }
    xcb_map_window(c, w);
    return w;
}

// Returns true when the close request for the table's window came.
bool playOnX11(const std::string& table, const std::string& fifo, bool oneWindow, const WindowOptions& options)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return false;
    xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // With no window manager the close request, sent to the root window, comes to
    // whoever listens there: we do, as a window manager would.
    if (!options.kiosk) {
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, s->root, XCB_CW_EVENT_MASK, &mask);
    }
    const xcb_atom_t netWmName = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    const xcb_atom_t closeWindow = atom(c, "_NET_CLOSE_WINDOW");
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(c, "WM_DELETE_WINDOW");
    const std::string plain = "Visual Pinball - [" + table + "]";
    const std::string busy = "Visual Pinball - [" + table + "*]";
    const xcb_window_t editor = showWindow(c, s, oneWindow ? busy : plain, netWmName, utf8, options);
    const xcb_window_t player = oneWindow ? XCB_NONE : showWindow(c, s, busy, netWmName, utf8, options);
    xcb_flush(c);
    holdOn(fifo);
    if (oneWindow) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, editor, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            uint32_t(plain.size()), plain.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, editor, netWmName, utf8, 8, uint32_t(plain.size()), plain.data());
    } else {
        xcb_destroy_window(c, player);
    }
    xcb_flush(c);
    bool closed = false;
    while (!closed) {
        xcb_generic_event_t* ev = xcb_wait_for_event(c);
        if (!ev)
            break;
        if ((ev->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto* m = reinterpret_cast<xcb_client_message_event_t*>(ev);
            closed = m->window == editor
                && (m->type == closeWindow
                    || (options.takesDelete && m->type == protocols && m->data.data32[0] == deleteWindow));
        }
        free(ev);
    }
    xcb_destroy_window(c, editor);
    xcb_disconnect(c);
    return closed;
}

} // namespace

int main(int argc, char** argv)
{
    const char* logDir = getenv("FAKEVP_LOGDIR");
    const std::string last = argc > 1 ? argv[argc - 1] : "";
    const std::string table = tableName(last);
    const std::string base = std::string(logDir ? logDir : ".") + "/" + (table.empty() ? "fakevp" : table);

    {
        std::ofstream log(base + ".log", std::ios::trunc);
        char cwd[4096] = {};
        log << (getcwd(cwd, sizeof cwd) ? cwd : "?") << '\n';
        for (int i = 1; i < argc; ++i)
            log << argv[i] << '\n';
    }

    std::ifstream script(last);
    if (!script && last.size() > 1 && last[0] == '-')
        script.open(last.substr(1));
    int status = 0;
    std::string line;
    while (std::getline(script, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "exit") {
            words >> status;
        } else if (word == "out" || word == "err") {
            const std::string text = line.size() > 4 ? line.substr(4) : std::string();
            FILE* stream = word == "out" ? stdout : stderr;
            std::fprintf(stream, "%s\n", text.c_str());
            std::fflush(stream);
        } else if (word == "signal") {
            int number = 0;
            words >> number;
            const rlimit noCore = {0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            std::signal(number, SIG_DFL);
            std::raise(number);
        } else if (word == "hold") {
            holdOn(base + ".hold");
        } else if (word == "wrap") {
            if (fork() > 0)
                return status; // the child goes on with the table, as a wrapper's simulator would
        } else if (word == "x11" || word == "x11one") {
            WindowOptions options;
            std::string option;
            while (words >> option) {
                options.kiosk = options.kiosk || option == "kiosk";
                options.takesDelete = options.takesDelete && option != "nodelete";
                options.tellsPid = options.tellsPid && option != "nopid";
            }
            alarm(30);
            const bool closed = playOnX11(table, base + ".hold", word == "x11one", options);
            std::ofstream(base + ".log", std::ios::app) << (closed ? "closed" : "not closed") << '\n';
        }
    }
    return status;
}
