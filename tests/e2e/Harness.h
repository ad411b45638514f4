// The e2e harness: the real program under an X server of the test's own, driven from outside by
// real X clients (xclip, xdotool, import). Everything a test starts through these classes is
// stopped when the object that started it goes away, in reverse order of starting.
#pragma once

#include <sys/types.h>

#include <QImage>
#include <QRect>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct xcb_connection_t;

namespace e2e {

// A whole file's bytes; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& p);

using namespace std::chrono_literals;
using Env = std::map<std::string, std::string>;
using WindowId = unsigned long;

// A child process in a process group of its own, so that stopping it also stops whatever it
// started. It dies with the test process too (PR_SET_PDEATHSIG), so a crashed test leaves no X
// server behind.
class ChildProcess {
public:
    struct Io {
        std::filesystem::path stdoutFile;  // empty: /dev/null
        std::filesystem::path stderrFile;  // empty: /dev/null
        bool pipeStdin = false;            // else /dev/null
        int passFd = -1;                   // an extra descriptor the child keeps open
    };
    ChildProcess(const std::vector<std::string>& argv, const Env& env, const Io& io);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    // Where its stdout goes; empty for /dev/null.
    const std::filesystem::path& OutputFile() const { return m_output; }
    // Writes all of data to the child's stdin (if piped) and closes it; false if the child
    // stopped reading before the end.
    bool WriteStdinAndClose(std::string_view data, std::chrono::milliseconds timeout = 30s);
    bool Running();
    // The exit code, or 128 + signal number; empty while it is still running after the timeout.
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    // SIGTERM to the group, SIGKILL after a grace period; reaps the child.
    void Stop();

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    std::filesystem::path m_output;
    std::optional<int> m_status;
};

struct RunResult {
    std::optional<int> status;  // empty when it ran into the timeout and was killed
    std::string out;
    std::string err;
    bool Ok() const { return status == 0; }
};

// Runs a short-lived command to its end, feeding it input and collecting its output.
RunResult RunCommand(const std::vector<std::string>& argv, const Env& env,
                     std::string_view input = {}, std::chrono::milliseconds timeout = 10s);

// Polls pred until it holds or the timeout passes; gives pred's last answer.
bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 5s,
               std::chrono::milliseconds interval = 20ms);

// Fresh HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR (and cache and data) folders, removed on
// destruction.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& Root() const { return m_root; }
    std::filesystem::path ConfigHome() const { return m_root / "config"; }
    std::filesystem::path RuntimeDir() const { return m_root / "runtime"; }
    // The variables for a process that should see only these folders.
    Env Vars() const;

private:
    std::filesystem::path m_root;
};

// Xvfb on a free display number (the server picks one and tells us through -displayfd), with
// -noreset so that selections and the root window survive clients coming and going.
class XServer {
public:
    XServer();
    // An X server that runs already, such as a Wayland session's XWayland: nothing is started
    // but the clients.
    explicit XServer(std::string display);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& Display() const { return m_display; }
    const TempHome& Home() const { return m_home; }
    // The whole environment of a client of this server: PATH, the fresh folders, DISPLAY,
    // LANG, and the test's session bus or else an address that leads nowhere, so that no
    // client autolaunches a bus that would outlive the test. Sanitizer options are passed through.
    Env ClientEnv() const;
    // A log file in the test's own folder.
    std::filesystem::path LogPath(const std::string& name) const;
    // A log file of that name that no other client of this server writes.
    std::filesystem::path NewLogPath(const std::string& name);

    // A client that keeps running until Stop or the server goes; its stdout and stderr go to
    // LogPath(name).
    ChildProcess& StartClient(const std::vector<std::string>& argv, const std::string& name,
                              bool pipeStdin = false);
    RunResult RunClient(const std::vector<std::string>& argv, std::string_view input = {},
                        std::chrono::milliseconds timeout = 10s) const;

    // openbox; waits until it has announced itself on the root window.
    bool StartWindowManager();
    // trayer as the XEmbed tray host; waits until its panel is mapped. Stopping it kills it, as
    // a crashing panel goes.
    bool StartTrayHost();
    void StopTrayHost();
    // The window of class instance "tintpost" that a tray host holds as its icon, or 0.
    WindowId TrayIconWindow() const;
    // A session bus of the test's own, for what prefers the bus when there is one (the tray);
    // clients started afterwards get its address. Run here rather than by dbus-run-session,
    // whose daemon leaves the process group and would outlive a killed test.
    bool StartSessionBus();
    // Whether a name has an owner on the test's session bus.
    bool BusHasName(const std::string& name) const;

    // Replaces the CLIPBOARD selection by bytes offered as mime type (text when empty) and
    // waits until the new owner holds it. The xclip that serves it is stopped by the next call.
    bool SetClipboard(std::string_view bytes, const std::string& mime = {});
    // The clipboard's text, or nothing if no owner answers in time.
    std::optional<std::string> ReadClipboard(std::chrono::milliseconds timeout = 5s) const;
    std::vector<std::string> ClipboardTargets() const;
    // The window that owns CLIPBOARD (or the selection name), or 0.
    WindowId ClipboardOwner() const;
    // The window the window manager names as active, or 0.
    WindowId ActiveWindow() const;
    WindowId SelectionOwner(const std::string& name) const;

    // Pointer and keys, through XTEST.
    bool MoveTo(WindowId window, QPoint p) const;
    bool Click(WindowId window, QPoint p, int button = 1) const;
    // Sent to the window itself (xdotool key --window), so it needs no focus.
    bool Key(WindowId window, const std::string& keysym) const;
    bool Type(WindowId window, const std::string& text) const;
    // Keys through XTEST, to whatever window has the keyboard focus.
    bool KeysToFocus(const std::vector<std::string>& keysyms) const;

    // The visible windows whose name matches the regular expression, and a window's process
    // (from _NET_WM_PID), 0 when it has none.
    std::vector<WindowId> FindWindows(const std::string& nameRegex) const;
    // The visible windows that xdotool finds by one of its search options ("--name", "--class").
    std::vector<WindowId> SearchWindows(const std::string& by, const std::string& pattern) const;
    pid_t WindowPid(WindowId window) const;

    // A window's place on the screen and its size.
    QRect WindowGeometry(WindowId window) const;
    // Whether the window is mapped and all its ancestors are (xwininfo's IsViewable).
    bool IsViewable(WindowId window) const;
    // The window manager's view of a top-level window: "Normal", "Iconic", or empty when it has
    // no WM_STATE (withdrawn); and whether _NET_WM_STATE holds _NET_WM_STATE_HIDDEN.
    std::string WmState(WindowId window) const;
    bool NetWmHidden(WindowId window) const;
    // The program's popup menus that are mapped now.
    std::vector<WindowId> MenuWindows() const;

    // The mapped windows whose WM_CLASS matches the regular expression, as xdotool finds them.
    std::vector<WindowId> ShownWindows(const std::string& classPattern) const;

    // A picture of the whole screen (window 0) or of one window's area.
    QImage Screenshot(WindowId window = 0) const;
    // The whole screen saved as e2e-shots/<test>-<name>.png under the working folder, for a
    // person to look at; gives the file's path.
    std::string SaveScreenshot(const std::string& name) const;

    // The first mapped window whose name matches the regular expression (xdotool's), once there
    // is one; 0 when none comes in time.
    WindowId WaitForWindow(const std::string& nameRegex,
                           std::chrono::milliseconds timeout = 10s) const;
    // Whether a mapped window's name matches.
    bool WindowShown(const std::string& nameRegex) const;

private:
    TempHome m_home;
    std::unique_ptr<ChildProcess> m_xvfb;
    std::string m_display;
    std::string m_busAddress;
    std::vector<std::unique_ptr<ChildProcess>> m_clients;
    void StopClient(ChildProcess*& client);

    ChildProcess* m_clipboardOwner = nullptr;
    ChildProcess* m_trayHost = nullptr;
    int m_logCount = 0;
};

// A real Wayland compositor, headless: sway with XWayland, its X display and its Wayland socket.
// sway refuses to run as root, so it runs as an unprivileged user with a runtime folder of that
// user's; its XWayland is told to admit root too, so that the test and the program it starts
// connect as X11 clients. Native Wayland clients (wl-copy, wl-paste) run as the same user.
class WaylandSession {
public:
    // Throws when sway or its XWayland does not come up.
    WaylandSession();
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    const std::string& XDisplay() const { return m_xDisplay; }
    // The compositor's socket as a full path, for the program's WAYLAND_DISPLAY.
    std::string WaylandSocket() const;

    // A native client, run as the compositor's user on its Wayland display.
    RunResult RunNative(const std::vector<std::string>& argv,
                        std::chrono::milliseconds timeout = 10s) const;
    // Puts text on the Wayland clipboard with wl-copy, which serves it until the next call or
    // the session's end; true once wl-paste reads it back.
    bool Copy(const std::string& text);
    // The Wayland clipboard's text (wl-paste), or nothing when it holds none.
    std::optional<std::string> Paste() const;

private:
    std::vector<std::string> AsUser(const std::vector<std::string>& argv) const;
    Env NativeEnv() const;

    std::filesystem::path m_runtime;
    std::unique_ptr<ChildProcess> m_sway;
    std::unique_ptr<ChildProcess> m_copy;
    std::string m_xDisplay;
    std::string m_waylandDisplay;
};

// The desktop portal's real frontend (xdg-desktop-portal) on the test's session bus, in front of
// a screenshot back-end of the test's own that answers every PickColor as the test says. The
// frontend finds the back-end through a portal file in a folder of the test's, named by
// XDG_DESKTOP_PORTAL_DIR, and chooses it for the desktop named in XDG_CURRENT_DESKTOP. Both
// processes are clients of x and stop with it.
class DesktopPortal {
public:
    // x must have its session bus; throws when the portal does not come up.
    explicit DesktopPortal(XServer& x);

    // What the next picks answer: a colour "#rrggbb", or "cancel".
    void Answer(const std::string& answer);
    // How many PickColor calls the back-end has had.
    int PickColorCalls() const;

private:
    std::filesystem::path m_dir;
};

// Records every top-level window that is mapped from its making on, for windows that no window
// manager reparents (a test without one).
class MapRecorder {
public:
    explicit MapRecorder(const XServer& x);
    ~MapRecorder();
    MapRecorder(const MapRecorder&) = delete;
    MapRecorder& operator=(const MapRecorder&) = delete;

    // Whether window has been mapped since the recorder was made (reads what has come so far).
    bool SawMapped(WindowId window);

private:
    ::xcb_connection_t* m_connection = nullptr;
    std::vector<WindowId> m_mapped;
};

// How the program under test is started.
struct ProgramStart {
    std::vector<std::string> args;
    Env env;                            // on top of the server's client environment
    std::filesystem::path executable;   // empty: the one the build made
    std::vector<std::string> launcher;  // runs it, when given (such as {"nohup"})
    bool firstStart = false;  // else its settings say not to start hidden, whatever else they hold
};

// The program under test, started with the server's client environment.
class Program {
public:
    explicit Program(XServer& x, std::vector<std::string> args = {}, Env extraEnv = {});
    Program(XServer& x, ProgramStart start);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Waits until the main window is mapped (or only made, when mapped is false) and remembers
    // its id.
    bool WaitForMainWindow(std::chrono::milliseconds timeout = 15s, bool mapped = true);
    WindowId Window() const { return m_window; }
    // The main window's place on the screen and its client size.
    QRect Geometry() const;
    QImage Screenshot() const { return m_x.Screenshot(m_window); }
    // Where control id of the main window lies in a screenshot of the window.
    QRect ControlRect(int id) const;
    bool ClickControl(int id) const;
    // The floating picker window, the program's other visible top-level window, once it is
    // shown; 0 when it is not shown in time.
    WindowId WaitForFloatingWindow(std::chrono::milliseconds timeout = 5s) const;

    bool Running() { return m_process->Running(); }
    pid_t Pid() const { return m_process->Pid(); }
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout = 10s) {
        return m_process->Wait(timeout);
    }
    std::string Stderr() const;

private:
    XServer& m_x;
    std::filesystem::path m_log;
    std::unique_ptr<ChildProcess> m_process;
    WindowId m_window = 0;
};

// A Qt application in this process, under the offscreen platform, for what needs one (fonts, an
// event loop); made at the first call and kept.
void EnsureApplication();

// Where control id of main window template 102 lies in the window's client area, in pixels,
// from the same template and font routine the program uses. Measured in this process under the
// offscreen platform, which sees the same fonts and the same 96 dpi as the program on Xvfb.
QRect ControlRect(int id);
// The client size the program gives its main window.
QSize MainWindowSize();
// The same two for the floating picker window, template 146, with the frame the window draws
// around the template's client area.
QRect PickerControlRect(int id);
QSize PickerWindowSize();
// Where control id of the About box, template 100, lies in its client area.
QRect AboutControlRect(int id);

// The colour in the middle of r, or an invalid colour if r is outside the image.
QColor ColourAt(const QImage& image, const QRect& r);

}  // namespace e2e
