#include "e2e/WaylandSession.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2e {
namespace {

// The user sway and the native clients run as: nobody, who owns nothing the test needs.
constexpr uid_t kSessionUid = 65534;
constexpr gid_t kSessionGid = 65534;

}  // namespace

WaylandSession::WaylandSession() {
    m_runtime = MakeTempDir("tintpost-wayland");
    const std::filesystem::path ready = m_runtime / "ready";
    // The compositor's environment reaches its exec'd commands: once XWayland's display is
    // named, it says so, and a rename makes the line whole when the test reads it.
    std::ofstream(m_runtime / "config")
        << "xwayland enable\n"
        << "exec sh -c 'printf \"%s %s\\n\" \"$DISPLAY\" \"$WAYLAND_DISPLAY\" > "
        << (m_runtime / "ready.new").string() << " && mv " << (m_runtime / "ready.new").string()
        << " " << ready.string() << "'\n";
    bool owned = chown(m_runtime.c_str(), kSessionUid, kSessionGid) == 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_runtime))
        owned = chown(entry.path().c_str(), kSessionUid, kSessionGid) == 0 && owned;
    if (!owned) throw std::runtime_error("cannot hand the session's folder to its user");
    chmod(m_runtime.c_str(), 0700);

    Env env = NativeEnv();
    env.erase("WAYLAND_DISPLAY");
    env["WLR_BACKENDS"] = "headless";
    env["WLR_LIBINPUT_NO_DEVICES"] = "1";
    env["WLR_RENDERER"] = "pixman";
    ChildProcess::Io io;
    io.stderrFile = m_runtime / "sway.log";
    m_sway = std::make_unique<ChildProcess>(
        AsUser({"sway", "--config", (m_runtime / "config").string()}), env, io);
    std::string line;
    WaitUntil(
        [&] {
            line = ReadFile(ready);
            return !line.empty() || !m_sway->Running();
        },
        15s, 50ms);
    std::stringstream words(line);
    words >> m_xDisplay >> m_waylandDisplay;
    // XWayland starts at its first client; this one lets root in.
    const bool admitted =
        !m_xDisplay.empty() && WaitUntil(
                                   [&] {
                                       return RunNative({"xhost", "+si:localuser:root"}).Ok();
                                   },
                                   15s, 200ms);
    if (!admitted || m_waylandDisplay.empty() || !m_sway->Running()) {
        const std::string log = ReadFile(m_runtime / "sway.log");
        m_sway.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_runtime, ec);
        throw std::runtime_error("sway with XWayland did not start: " + log);
    }
}

WaylandSession::~WaylandSession() {
    m_copy.reset();
    m_sway.reset();
    std::error_code ec;
    std::filesystem::remove_all(m_runtime, ec);
}

std::string WaylandSession::WaylandSocket() const {
    return (m_runtime / m_waylandDisplay).string();
}

std::vector<std::string> WaylandSession::AsUser(const std::vector<std::string>& argv) const {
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
    if (!m_waylandDisplay.empty()) env["WAYLAND_DISPLAY"] = m_waylandDisplay;
    if (!m_xDisplay.empty()) env["DISPLAY"] = m_xDisplay;
    return env;
}

RunResult WaylandSession::RunNative(const std::vector<std::string>& argv,
                                    std::chrono::milliseconds timeout) const {
    return RunCommand(AsUser(argv), NativeEnv(), {}, timeout);
}

bool WaylandSession::Copy(const std::string& text) {
    m_copy.reset();
    ChildProcess::Io io;
    io.stderrFile = m_runtime / "wl-copy.log";
    m_copy = std::make_unique<ChildProcess>(AsUser({"wl-copy", "--foreground", "--", text}),
                                            NativeEnv(), io);
    return m_copy->WaitUntilReady([&] { return Paste() == text; }, 10s);
}

std::optional<std::string> WaylandSession::Paste() const {
    RunResult r = RunNative({"wl-paste", "--no-newline"}, 5s);
    if (!r.Ok()) return std::nullopt;
    return std::move(r.out);
}

}  // namespace e2e
