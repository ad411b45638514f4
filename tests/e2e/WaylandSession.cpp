#include "e2e/WaylandSession.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2e {
namespace {

// The user sway and its native clients run as: nobody, who owns nothing the test needs.
constexpr uid_t kSessionUid = 65534;
constexpr gid_t kSessionGid = 65534;
constexpr const char* kKWin = "/usr/bin/kwin_wayland";

// A command for the compositor to run once it is up: it names the X display, the Wayland
// display and sway's IPC socket from the environment the compositor gives it, and a rename makes
// the line whole when the test reads it.
std::string ReadyCommand(const std::filesystem::path& ready) {
    // SWAYSOCK is printed last because KWin sets none: a line such as ":1 wayland-0 " still splits
    // into the right first two words. The callers put the command inside single quotes, so the
    // path must hold no quotes or spaces.
    const std::string partial = ready.string() + ".new";
    return "printf \"%s %s %s\\n\" \"$DISPLAY\" \"$WAYLAND_DISPLAY\" \"$SWAYSOCK\" > " + partial +
           " && mv " + partial + " " + ready.string();
}

}  // namespace

const char* CompositorName(Compositor compositor) {
    return compositor == Compositor::Sway ? "sway" : "KWin";
}

bool WaylandSession::Installed(Compositor compositor) {
    return access(compositor == Compositor::Sway ? "/usr/bin/sway" : kKWin, X_OK) == 0;
}

WaylandSession::WaylandSession(Compositor compositor) : m_compositor(compositor) {
    m_runtime = MakeTempDir("tintpost-wayland");
    compositor == Compositor::Sway ? StartSway() : StartKWin();
    const std::filesystem::path ready = m_runtime / "ready";
    std::string line;
    WaitUntil(
        [&] {
            line = ReadFile(ready);
            // A compositor that has died ends the wait at once instead of using up the 20 seconds.
            return !line.empty() || !m_server->Running();
        },
        20s, 50ms);
    std::stringstream words(line);
    // After a timeout the line is empty and so are all three names; xhost is then not tried and
    // the check below throws.
    words >> m_xDisplay >> m_waylandDisplay >> m_swaySocket;
    // XWayland starts at its first client; this one lets root in where the session is another
    // user's.
    const bool admitted =
        !m_xDisplay.empty() && WaitUntil(
                                   [&] {
                                       return RunNative({"xhost", "+si:localuser:root"}).Ok();
                                   },
                                   15s, 200ms);
    // The destructor does not run for a constructor that throws, so the folder is removed here.
    // The log is read first, as it lies in that folder, and the compositor is stopped before its
    // folder goes.
    if (!admitted || m_waylandDisplay.empty() || !m_server->Running()) {
        const std::string log = ReadFile(m_runtime / "compositor.log");
        m_server.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_runtime, ec);
        throw std::runtime_error(std::string(CompositorName(compositor)) +
                                 " with XWayland did not start: " + log);
    }
}

void WaylandSession::StartSway() {
    std::ofstream(m_runtime / "config")
        << "xwayland enable\nexec sh -c '" << ReadyCommand(m_runtime / "ready") << "'\n";
    bool owned = chown(m_runtime.c_str(), kSessionUid, kSessionGid) == 0;
    // The config is already written, so it changes hands too. chown stands before "&& owned" so
    // that it runs for each entry even after one has failed.
    for (const auto& entry : std::filesystem::directory_iterator(m_runtime))
        owned = chown(entry.path().c_str(), kSessionUid, kSessionGid) == 0 && owned;
    if (!owned) throw std::runtime_error("cannot hand the session's folder to its user");
    chmod(m_runtime.c_str(), 0700);

    Env env = NativeEnv();
    env.erase("WAYLAND_DISPLAY");
    // No screen, input device or GPU is needed: outputs are virtual, missing input devices are
    // accepted, and pixman draws in software.
    env["WLR_BACKENDS"] = "headless";
    env["WLR_LIBINPUT_NO_DEVICES"] = "1";
    env["WLR_RENDERER"] = "pixman";
    ChildProcess::Io io;
    io.stderrFile = m_runtime / "compositor.log";
    m_server = std::make_unique<ChildProcess>(
        AsUser({"sway", "--config", (m_runtime / "config").string()}), env, io);
}

void WaylandSession::StartKWin() {
    // copy_file takes the contents but not the extended attribute that holds a file capability.
    const std::filesystem::path copy = m_runtime / "kwin_wayland";
    std::filesystem::copy_file(kKWin, copy);
    chmod(copy.c_str(), 0755);
    Env env = NativeEnv();
    env.erase("WAYLAND_DISPLAY");
    ChildProcess::Io io;
    io.stdoutFile = io.stderrFile = m_runtime / "compositor.log";
    // It runs the command given after its options once XWayland is up, with the displays set.
    m_server = std::make_unique<ChildProcess>(
        std::vector<std::string>{copy.string(), "--virtual", "--xwayland", "--socket",
                                 "tintpost-kwin", "--width", "1280", "--height", "800",
                                 "sh -c '" + ReadyCommand(m_runtime / "ready") + "'"},
        env, io);
}

WaylandSession::~WaylandSession() {
    // Clients end before the compositor they are connected to, and the folder goes last because it
    // holds their logs.
    m_copy.reset();
    m_natives.clear();
    m_server.reset();
    std::error_code ec;
    std::filesystem::remove_all(m_runtime, ec);
}

std::string WaylandSession::WaylandSocket() const {
    // An absolute WAYLAND_DISPLAY is used as it is, so a program with another XDG_RUNTIME_DIR
    // still finds the socket.
    return (m_runtime / m_waylandDisplay).string();
}

std::vector<std::string> WaylandSession::AsUser(const std::vector<std::string>& argv) const {
    if (m_compositor == Compositor::KWin) return argv;
    // setpriv replaces itself with the command, so the child process is the command itself.
    // Without --clear-groups root's supplementary groups would stay.
    std::vector<std::string> all{"setpriv", "--reuid=" + std::to_string(kSessionUid),
                                 "--regid=" + std::to_string(kSessionGid), "--clear-groups"};
    all.insert(all.end(), argv.begin(), argv.end());
    return all;
}

Env WaylandSession::NativeEnv() const {
    Env env{{"PATH", SearchPath()},
            {"HOME", m_runtime.string()},
            {"XDG_RUNTIME_DIR", m_runtime.string()},
            {"LANG", "C.UTF-8"}};
    // A name not yet known is left out rather than set empty, so the compositor itself starts with
    // no display.
    if (!m_waylandDisplay.empty()) env["WAYLAND_DISPLAY"] = m_waylandDisplay;
    if (!m_xDisplay.empty()) env["DISPLAY"] = m_xDisplay;
    if (!m_swaySocket.empty()) env["SWAYSOCK"] = m_swaySocket;
    return env;
}

RunResult WaylandSession::RunNative(const std::vector<std::string>& argv,
                                    std::chrono::milliseconds timeout) const {
    return RunCommand(AsUser(argv), NativeEnv(), {}, timeout);
}

ChildProcess& WaylandSession::StartNative(const std::vector<std::string>& argv,
                                          const std::string& name) {
    // The number is the count before this client is added, so two clients of one name get separate
    // logs: "wev-0.log", then "wev-1.log". The returned reference outlives later calls, since a
    // growing vector moves the pointers and not the processes.
    ChildProcess::Io io;
    io.stdoutFile = io.stderrFile =
        m_runtime / (name + "-" + std::to_string(m_natives.size()) + ".log");
    m_natives.push_back(std::make_unique<ChildProcess>(AsUser(argv), NativeEnv(), io));
    return *m_natives.back();
}

bool WaylandSession::Copy(const std::string& text) {
    m_copy.reset();
    ChildProcess::Io io;
    io.stderrFile = m_runtime / "wl-copy.log";
    // --foreground keeps wl-copy from forking away, so that resetting m_copy ends it; "--" lets
    // the text begin with a dash.
    m_copy = std::make_unique<ChildProcess>(AsUser({"wl-copy", "--foreground", "--", text}),
                                            NativeEnv(), io);
    // Until wl-copy has the selection, the owner before it answers, which may be one that never
    // finishes.
    return m_copy->WaitUntilReady([&] { return Paste(1s) == text; }, 10s);
}

std::optional<std::string> WaylandSession::Paste(std::chrono::milliseconds timeout) const {
    // Without --no-newline wl-paste may add a line end, and the comparison in Copy would fail.
    RunResult r = RunNative({"wl-paste", "--no-newline"}, timeout);
    if (!r.Ok()) return std::nullopt;
    return std::move(r.out);
}

// A second call opens another window and follows that one; the earlier stays open, owned by
// m_natives.
bool WaylandSession::StartFocusHolder() {
    // wev prints every configure of its window, the states on the line after; line-buffered so
    // that the latest is in its log.
    m_holder = &StartNative({"stdbuf", "-oL", "wev"}, "wev");
    return m_holder->WaitUntilReady([&] { return HolderHasFocus(); }, 10s);
}

bool WaylandSession::HolderHasFocus() const {
    if (!m_holder) return false;
    return WevWindowActivated(ReadFile(m_holder->OutputFile()));
}

bool WaylandSession::MoveFocus(WindowId x11Window) {
    if (!CanMoveFocus() || !m_holder) return false;
    const std::string criteria =
        x11Window ? "[id=" + std::to_string(x11Window) + "]" : std::string("[app_id=wev]");
    if (!RunNative({"swaymsg", criteria + " focus"}).Ok()) return false;
    // For an X11 window the sign is that the holder lost the focus: 4194311 sends "[id=4194311]
    // focus" and waits for false, while 0 waits for true.
    return WaitUntil([&] { return HolderHasFocus() == (x11Window == 0); }, 10s);
}

}  // namespace e2e
