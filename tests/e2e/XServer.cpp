/*
 * Runs an X display for a test and drives the programs on it. The constructor starts Xvfb and
 * learns its display number, or takes a display that runs already; ClientEnv then turns that
 * display, the temporary home and the bus address into the environment that both long-running
 * clients and one-shot commands get. Long-running clients live in m_clients, and raw pointers mark
 * the ones that are replaced later, the tray host and the clipboard owner. Questions and input go
 * through short runs of tools such as xdotool and xprop, whose text output is parsed, or through a
 * brief xcb connection. A bus must be started before the clients that should see it, because the
 * environment is built at each start.
 */
#include "e2e/XServer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The command-line tools accept a window id in decimal, so no hex formatting is needed.
std::string WindowArg(WindowId w) {
    return std::to_string(w);
}

}  // namespace

// m_display is still empty here, so ClientEnv adds no DISPLAY, and the erase drops one that
// m_home.Vars() might carry. The write end's number goes into the arguments as text, so the child
// has to inherit the descriptor under that same number.
XServer::XServer(QSize screen) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    Env env = ClientEnv();
    env.erase("DISPLAY");
    ChildProcess::Io io;
    io.stderrFile = LogPath("Xvfb");
    io.passFd = ready[1];
    m_xvfb = std::make_unique<ChildProcess>(
        std::vector<std::string>{
            "Xvfb", "-displayfd", std::to_string(ready[1]), "-noreset", "-screen", "0",
            std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + "x24", "-dpi",
            "96", "-nolisten", "tcp"},
        env, io);
    // Our copy of the write end has to go: as long as it is open, read can't report end of file if
    // Xvfb dies, and the loop below would run until its deadline.
    close(ready[1]);

    // Xvfb writes its display number once it accepts connections.
    std::string number;
    // The number may arrive in pieces, so reading goes on until the newline. Each poll lasts at
    // most 100 ms, which lets the loop notice the deadline; end of file or a read error ends it
    // early.
    const auto deadline = Clock::now() + 15s;
    while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
        pollfd p{ready[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[32];
        const ssize_t n = read(ready[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<std::size_t>(n));
    }
    close(ready[0]);
    // A missing newline covers both the timeout and an early exit. The log's text is copied into
    // the exception because a throwing constructor destroys m_home with the other members, and
    // ~XServer does not run.
    if (number.find('\n') == std::string::npos) {
        const std::string log = ReadFile(LogPath("Xvfb"));
        m_xvfb.reset();
        throw std::runtime_error("Xvfb did not start: " + log);
    }
    // Xvfb's "99\n" becomes "99" and then the display ":99".
    number.erase(number.find('\n'));
    m_display = ":" + number;
}

// m_xvfb stays null, so the destructor stops the clients but leaves this server running.
XServer::XServer(std::string display) : m_display(std::move(display)) {}

// A vector's own destructor promises no order, hence the explicit pop_back. m_home is declared
// first and so is destroyed last, after every process that was started here has been let go.
XServer::~XServer() {
    // Clients first, newest first, then the server under them.
    while (!m_clients.empty()) m_clients.pop_back();
    m_xvfb.reset();
}

// Built anew on each call: a client keeps the bus address that was known when it started, and a
// later StartSessionBus or UseSessionBus doesn't reach it. The assignments here override what
// m_home.Vars() supplies.
Env XServer::ClientEnv() const {
    Env env = m_home.Vars();
    env["PATH"] = SearchPath();
    env["LANG"] = "C.UTF-8";
    if (!m_display.empty()) env["DISPLAY"] = m_display;
    env["DBUS_SESSION_BUS_ADDRESS"] = m_busAddress.empty()
                                          ? "unix:path=" + (m_home.RuntimeDir() / "no-bus").string()
                                          : m_busAddress;
    for (const char* pass :
         {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS", "TMPDIR"}) {
        // An unset variable is left out rather than passed on as an empty one.
        if (const char* v = std::getenv(pass)) env[pass] = v;
    }
    return env;
}

// The same name gives the same path each time; NewLogPath is for names that may come up more than
// once.
std::filesystem::path XServer::LogPath(const std::string& name) const {
    return m_home.Root() / "logs" / (name + ".log");
}

std::filesystem::path XServer::NewLogPath(const std::string& name) {
    // The counter is shared by all names: openbox started first and trayer second give
    // "openbox-1.log" and "trayer-2.log".
    return LogPath(name + "-" + std::to_string(++m_logCount));
}

// The reference stays valid while m_clients grows, since the vector holds pointers and the
// ChildProcess itself doesn't move. It dangles once StopClient or the destructor removes the
// client.
ChildProcess& XServer::StartClient(const std::vector<std::string>& argv, const std::string& name,
                                   bool pipeStdin) {
    ChildProcess::Io io;
    io.stdoutFile = NewLogPath(name);
    io.stderrFile = io.stdoutFile;
    io.pipeStdin = pipeStdin;
    m_clients.push_back(std::make_unique<ChildProcess>(argv, ClientEnv(), io));
    return *m_clients.back();
}

// Unlike StartClient this records nothing in m_clients, which is why the const queries below can
// use it.
RunResult XServer::RunClient(const std::vector<std::string>& argv, std::string_view input,
                             std::chrono::milliseconds timeout) const {
    return RunCommand(argv, ClientEnv(), input, timeout);
}

bool XServer::StartWindowManager() {
    // The system's configuration without the iconify animation: while it runs, the frame of a
    // window that is being restored is not where the window is, and clicks miss it.
    std::string config = ReadFile("/etc/xdg/openbox/rc.xml");
    const std::string animate = "<animateIconify>yes</animateIconify>";
    // A configuration without this exact text is used as it is.
    if (const auto at = config.find(animate); at != std::string::npos)
        config.replace(at, animate.size(), "<animateIconify>no</animateIconify>");
    const std::filesystem::path rc = m_home.Root() / "openbox-rc.xml";
    // The temporary stream is closed at the end of this statement, so the whole file is written
    // before openbox starts and reads it.
    std::ofstream(rc) << config;
    ChildProcess& wm =
        StartClient({"openbox", "--sm-disable", "--config-file", rc.string()}, "openbox");
    // xprop prints "window id" only when the property is set on the root window; until then it
    // reports that there is none.
    return wm.WaitUntilReady(
        [&] {
            return RunClient({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"})
                       .out.find("window id") != std::string::npos;
        },
        10s);
}

bool XServer::StartTrayHost() {
    // Only one client can own the tray selection, so an earlier host of ours has to go first.
    StopTrayHost();
    ChildProcess& tray =
        StartClient({"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request",
                     "--height", "24", "--SetDockType", "true", "--transparent", "false"},
                    "trayer");
    // Set before the wait, so that StopTrayHost can also remove a host that never became ready.
    m_trayHost = &tray;
    // Ready once it owns the tray's manager selection, wherever the window manager puts it.
    return tray.WaitUntilReady([&] { return SelectionOwner("_NET_SYSTEM_TRAY_S0") != 0; }, 10s);
}

bool XServer::StartSessionBus() {
    const std::filesystem::path socket = m_home.RuntimeDir() / "bus";
    ChildProcess& bus = StartClient({"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                     "--address=unix:path=" + socket.string()},
                                    "dbus-daemon");
    // The daemon creates the socket, so the file's existence is the sign of readiness.
    // m_busAddress changes only after that; on failure clients keep getting the address they got
    // before.
    if (!bus.WaitUntilReady([&] { return std::filesystem::exists(socket); }, 10s)) return false;
    m_busAddress = "unix:path=" + socket.string();
    return true;
}

bool XServer::StartAccessibilityBus() {
    // An address given through UseSessionBus counts as well, so no second bus is started beside
    // it.
    if (m_busAddress.empty() && !StartSessionBus()) return false;
    // It starts the bus and the registry of accessible programs on it at once, and stops them
    // with itself.
    ChildProcess& launcher = StartClient(
        {"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"}, "at-spi-bus-launcher");
    return launcher.WaitUntilReady([&] { return BusHasName("org.a11y.Bus"); }, 10s);
}

// The bus answers with a printed boolean. If dbus-send fails, its output lacks "boolean true" and
// the result is false, so this can be polled while a service is coming up.
bool XServer::BusHasName(const std::string& name) const {
    return RunClient({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                      "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                      "string:" + name})
               .out.find("boolean true") != std::string::npos;
}

// Takes the pointer by reference to clear the caller's member along with the object it points to.
// Erasing the entry destroys the ChildProcess, and the loop must stop there because erase
// invalidates the iterator. A null pointer is a no-op.
void XServer::StopClient(ChildProcess*& client) {
    if (!client) return;
    for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
        if (it->get() == client) {
            m_clients.erase(it);
            break;
        }
    }
    client = nullptr;
}

void XServer::StopTrayHost() {
    // Kill has to come first, as StopClient destroys the object. With no tray host both steps do
    // nothing, so StartTrayHost can call this unconditionally.
    if (m_trayHost) m_trayHost->Kill();
    StopClient(m_trayHost);
}

namespace {

// Runs f with a connection of its own to display; false when it cannot connect.
bool WithConnection(const std::string& display, const std::function<void(xcb_connection_t*)>& f) {
    // xcb_connect never returns null: a failed connection is an object in an error state, which
    // still has to be disconnected to be freed. f runs before this returns, so callers can capture
    // their locals by reference.
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    const bool ok = !xcb_connection_has_error(c);
    if (ok) f(c);
    xcb_disconnect(c);
    return ok;
}

// WM_CLASS: the instance and the class name.
std::pair<std::string, std::string> WmClass(xcb_connection_t* c, xcb_window_t w) {
    // The length counts 4-byte units, so 64 reads up to 256 bytes. A null reply, as for a window
    // that has just gone, leaves both names empty.
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr);
    std::pair<std::string, std::string> names;
    if (r) {
        const char* v = static_cast<const char*>(xcb_get_property_value(r));
        const auto n = static_cast<std::size_t>(xcb_get_property_value_length(r));
        // The value is two strings, each ended by a zero byte. For "panel\0trayer\0" n is 13: the
        // first name takes 5 bytes, 6 is below 13, and the second starts at offset 6 with 7 bytes
        // left. strnlen keeps to n because a client may leave out the last zero.
        names.first.assign(v, strnlen(v, n));
        if (names.first.size() + 1 < n) {
            const char* second = v + names.first.size() + 1;
            names.second.assign(second, strnlen(second, n - names.first.size() - 1));
        }
    }
    std::free(r);
    return names;
}

std::string ClassInstance(xcb_connection_t* c, xcb_window_t w) {
    return WmClass(c, w).first;
}

// Every window under w, depth first.
void Descendants(xcb_connection_t* c, xcb_window_t w, std::vector<xcb_window_t>& into) {
    // Null when the window was destroyed during the walk; its subtree is then skipped. The
    // children array lies inside the reply, so the reply is freed only after the loop.
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int n = xcb_query_tree_children_length(tree);
    for (int i = 0; i < n; ++i) {
        into.push_back(children[i]);
        Descendants(c, children[i], into);
    }
    std::free(tree);
}

}  // namespace

// Works in two passes: find the panel among all windows of the first screen, then look for the
// icon among the windows inside it. A match outside the panel doesn't count. The result stays 0
// when the display can't be reached.
WindowId XServer::TrayIconWindow() const {
    WindowId icon = 0;
    WithConnection(m_display, [&](xcb_connection_t* c) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        std::vector<xcb_window_t> all;
        Descendants(c, root, all);
        for (xcb_window_t w : all) {
            // trayer's panel, wherever the window manager put it (openbox takes it into its dock).
            if (icon || WmClass(c, w) != std::pair<std::string, std::string>("panel", "trayer"))
                continue;
            std::vector<xcb_window_t> inside;
            Descendants(c, w, inside);
            for (xcb_window_t i : inside) {
                // The class is compared first because IsViewable starts an xwininfo process.
                if (ClassInstance(c, i) == "tintpost" && IsViewable(i)) {
                    // The break leaves only the inner loop; the test of icon at the top of the
                    // outer loop skips the remaining windows.
                    icon = i;
                    break;
                }
            }
        }
    });
    return icon;
}

// Parses lines of the form KEY=number: "WIDTH=640" splits at index 5 into the key "WIDTH" and the
// value 640. Keys that were not printed read as 0 from the map, so a window that is gone gives an
// empty rectangle at 0,0.
QRect XServer::WindowGeometry(WindowId window) const {
    const RunResult r = RunClient({"xdotool", "getwindowgeometry", "--shell", WindowArg(window)});
    std::map<std::string, int> v;
    std::stringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) v[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    }
    return {v["X"], v["Y"], v["WIDTH"], v["HEIGHT"]};
}

bool XServer::IsViewable(WindowId window) const {
    // The other map states, IsUnMapped and IsUnviewable, don't contain this text, so a plain
    // search is enough.
    return RunClient({"xwininfo", "-id", WindowArg(window)}).out.find("IsViewable") !=
           std::string::npos;
}

std::string XServer::WmState(WindowId window) const {
    const std::string out = RunClient({"xprop", "-id", WindowArg(window), "WM_STATE"}).out;
    for (const char* state : {"Normal", "Iconic", "Withdrawn"}) {
        // The prefix ties the match to the state field, so one of these words elsewhere in the
        // output doesn't count.
        if (out.find(std::string("window state: ") + state) != std::string::npos) return state;
    }
    return {};
}

bool XServer::NetWmHidden(WindowId window) const {
    return RunClient({"xprop", "-id", WindowArg(window), "_NET_WM_STATE"})
               .out.find("_NET_WM_STATE_HIDDEN") != std::string::npos;
}

std::vector<WindowId> XServer::MenuWindows() const {
    return PopupWindows("tintpost");
}

std::vector<WindowId> XServer::PopupWindows() const {
    // The braces make an empty string, which selects the private overload and switches its class
    // filter off.
    return PopupWindows({});
}

// Only direct children of the root are examined: without a window manager's frame, a popup stays
// where it was created.
std::vector<WindowId> XServer::PopupWindows(const std::string& instance) const {
    std::vector<WindowId> candidates;
    WithConnection(m_display, [&](xcb_connection_t* c) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
        if (!tree) return;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            // Null when the window vanished after the tree was read. The class is asked for last,
            // and only when a filter is set, since it costs another round trip.
            xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(
                c, xcb_get_window_attributes(c, children[i]), nullptr);
            // Qt's popups are override-redirect: no window manager frames them.
            if (a && a->override_redirect && a->map_state == XCB_MAP_STATE_VIEWABLE &&
                (instance.empty() || ClassInstance(c, children[i]) == instance)) {
                candidates.push_back(children[i]);
            }
            std::free(a);
        }
        std::free(tree);
    });
    return candidates;
}

bool XServer::SetClipboard(std::string_view bytes, const std::string& mime) {
    // The pointer is cleared here, so an early return below can't leave it pointing to the old
    // xclip.
    StopClient(m_clipboardOwner);
    // -quiet keeps xclip in the foreground, so it stays ours to stop.
    std::vector<std::string> argv{"xclip", "-quiet", "-selection", "clipboard", "-i"};
    if (!mime.empty()) argv.insert(argv.end(), {"-t", mime});
    // Taken before the new xclip starts, as the wait below recognises success by a change of
    // owner. Any program may be the owner here, not just an xclip of ours.
    const WindowId before = ClipboardOwner();
    ChildProcess& owner = StartClient(argv, "xclip", true);
    m_clipboardOwner = &owner;
    // Closing stdin marks the end of the content; without it xclip would go on reading and never
    // take the selection.
    if (!owner.WriteStdinAndClose(bytes)) return false;
    // xclip reads all of its input before it takes the selection, so a new owner means the new
    // content. Asking the server rather than xclip keeps this independent of whether xclip is
    // still busy with an earlier reader.
    return owner.WaitUntilReady(
        [&] {
            const WindowId now = ClipboardOwner();
            // 0 means that nobody owns the selection, which differs from before but isn't the new
            // owner yet.
            return now != 0 && now != before;
        },
        10s);
}

WindowId XServer::ActiveWindow() const {
    const RunResult r = RunClient({"xdotool", "getactivewindow"});
    // The command fails when no window is active, and its output is then not parsed.
    return r.Ok() ? std::strtoul(r.out.c_str(), nullptr, 10) : 0;
}

WindowId XServer::ClipboardOwner() const {
    return SelectionOwner("CLIPBOARD");
}

WindowId XServer::SelectionOwner(const std::string& name) const {
    WindowId owner = 0;
    WithConnection(m_display, [&](xcb_connection_t* c) {
        // The second argument, 0, creates the atom if it doesn't exist yet, so a selection nobody
        // has used simply has no owner. The result 0 therefore covers no owner, no reply and no
        // connection.
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
        if (atom) {
            xcb_get_selection_owner_reply_t* reply =
                xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
            if (reply) owner = reply->owner;
            std::free(reply);
        }
        std::free(atom);
    });
    return owner;
}

std::optional<std::string> XServer::ReadClipboard(std::chrono::milliseconds timeout) const {
    RunResult r = RunClient({"xclip", "-selection", "clipboard", "-o"}, {}, timeout);
    // Keeps a failed read apart from a successful one that yielded empty text.
    if (!r.Ok()) return std::nullopt;
    // The move is spelled out because a member of a local variable isn't moved implicitly on
    // return.
    return std::move(r.out);
}

std::vector<std::string> XServer::ClipboardTargets() const {
    // xclip prints one target per line. A failed run gives an empty list, just like an owner that
    // offers nothing.
    const RunResult r = RunClient({"xclip", "-selection", "clipboard", "-o", "-t", "TARGETS"});
    std::vector<std::string> targets;
    if (!r.Ok()) return targets;
    std::stringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) targets.push_back(line);
    return targets;
}

// No --sync: xdotool then waits for a motion that never comes when the pointer is already there.
// The server handles our requests in order, so the pointer has moved before anything that follows.
bool XServer::MoveTo(WindowId window, QPoint p) const {
    return RunClient({"xdotool", "mousemove", "--window", WindowArg(window), std::to_string(p.x()),
                      std::to_string(p.y())})
        .Ok();
}

bool XServer::Click(WindowId window, QPoint p, int button) const {
    // Move and click are chained in one xdotool run, so no other command of the test can come
    // between them. The point is relative to the window's top-left corner.
    return RunClient({"xdotool", "mousemove", "--window", WindowArg(window), std::to_string(p.x()),
                      std::to_string(p.y()), "click", std::to_string(button)})
        .Ok();
}

bool XServer::Key(WindowId window, const std::string& keysym) const {
    return RunClient({"xdotool", "key", "--window", WindowArg(window), keysym}).Ok();
}

bool XServer::Type(WindowId window, const std::string& text) const {
    // The "--" ends the options, so text that starts with a dash, such as "-5", is typed and not
    // parsed.
    return RunClient({"xdotool", "type", "--window", WindowArg(window), "--", text}).Ok();
}

bool XServer::KeysToFocus(const std::vector<std::string>& keysyms) const {
    std::vector<std::string> argv{"xdotool", "key", "--delay", "20"};
    argv.insert(argv.end(), keysyms.begin(), keysyms.end());
    return RunClient(argv).Ok();
}

std::vector<WindowId> XServer::SearchWindows(const std::string& by,
                                             const std::string& pattern) const {
    // The exit status isn't needed: a search that finds nothing prints no ids, and the loop then
    // leaves the list empty.
    const RunResult r = RunClient({"xdotool", "search", "--onlyvisible", by, pattern});
    std::vector<WindowId> ids;
    std::stringstream out(r.out);
    WindowId id = 0;
    while (out >> id) ids.push_back(id);
    return ids;
}

std::vector<WindowId> XServer::FindWindows(const std::string& nameRegex) const {
    return SearchWindows("--name", nameRegex);
}

pid_t XServer::WindowPid(WindowId window) const {
    const RunResult r = RunClient({"xdotool", "getwindowpid", WindowArg(window)});
    return r.Ok() ? static_cast<pid_t>(std::strtol(r.out.c_str(), nullptr, 10)) : 0;
}

std::vector<WindowId> XServer::ShownWindows(const std::string& classPattern) const {
    return SearchWindows("--class", classPattern);
}

QImage XServer::Screenshot(WindowId window) const {
    // "png:-" makes import write the PNG to stdout, so r.out holds binary data and its size has to
    // be passed along.
    const RunResult r =
        RunClient({"import", "-silent", "-window", window ? WindowArg(window) : "root", "png:-"});
    if (!r.Ok()) return {};
    QImage image = QImage::fromData(reinterpret_cast<const uchar*>(r.out.data()),
                                    static_cast<int>(r.out.size()), "PNG");
    // One fixed pixel format spares callers from handling whichever one the PNG decoder chose.
    return image.convertToFormat(QImage::Format_RGB32);
}

std::string XServer::SaveScreenshot(const std::string& name) const {
    const std::filesystem::path dir = std::filesystem::current_path() / "e2e-shots";
    std::filesystem::create_directories(dir);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // In a test called Opens, the name "menu" gives "Opens-menu.png"; outside a running test the
    // prefix is "e2e". The same test and name give the same path again.
    const std::filesystem::path p =
        dir / (std::string(info ? info->name() : "e2e") + "-" + name + ".png");
    Screenshot().save(QString::fromStdString(p.string()));
    return p.string();
}

WindowId XServer::WaitForWindow(const std::string& nameRegex,
                                std::chrono::milliseconds timeout) const {
    WindowId found = 0;
    // Each poll overwrites found, so after a timeout it holds the last poll's 0 and needs no
    // separate check of WaitUntil's result. With several matches the first in xdotool's output is
    // taken.
    WaitUntil(
        [&] {
            const std::vector<WindowId> shown = FindWindows(nameRegex);
            found = shown.empty() ? 0 : shown.front();
            return found != 0;
        },
        timeout, 50ms);
    return found;
}

// Looks once without waiting; WaitForWindow is the one to use for a window that is still to
// appear.
bool XServer::WindowShown(const std::string& nameRegex) const {
    return !FindWindows(nameRegex).empty();
}

}  // namespace e2e
