/*
 * Builds a private desktop in a temporary folder and drives it from outside. The constructor goes
 * in order of dependency: folders, both buses, settings, the shell, then access to its XWayland.
 * Each stage is waited for through a sign it leaves (a socket file, a log line, a bus name), and a
 * stage that fails ends in an exception after cleaning up. SessionEnv is the environment the
 * pieces share, and NativeEnv adds the shell's Wayland socket for clients and the input tool.
 * Teardown goes the opposite way, clients first and the folder last.
 */
#include "e2e/GnomeSession.h"

#include <sys/stat.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2e {
namespace {

// The extension Debian's gnome-shell-extension-appindicator installs.
constexpr const char* kAppIndicatorUuid = "ubuntu-appindicators@ubuntu.com";

// The X display the shell's log names for its XWayland ("Using public X11 display :2, ..."), or
// nothing yet.
std::string LoggedDisplay(const std::string& log) {
    const std::string said = "Using public X11 display :";
    const auto at = log.find(said);
    if (at == std::string::npos) return {};
    std::string display = ":";
    for (auto i = at + said.size();
         i < log.size() && std::isdigit(static_cast<unsigned char>(log[i])); ++i)
        display += log[i];
    // A lone colon means no digit has been logged after it yet, which counts as nothing: "display
    // :2, ..." gives ":2", while a log that ends at "display :" gives an empty string and the
    // caller goes on waiting.
    return display.size() > 1 ? display : std::string();
}

}  // namespace

// `command -v` is built into the shell, hence the sh; it looks along the same search path the
// session's processes get.
bool GnomeSession::Installed() {
    return RunCommand({"sh", "-c", "command -v gnome-shell"}, {{"PATH", SearchPath()}}).Ok();
}

GnomeSession::GnomeSession(bool appIndicator) {
    m_root = MakeTempDir("tintpost-gnome");
    for (const char* dir : {"home", "config", "data", "cache", "run"})
        std::filesystem::create_directories(m_root / dir);
    // XDG_RUNTIME_DIR has to be accessible to its owner alone; create_directories leaves the mode
    // to the umask.
    chmod((m_root / "run").c_str(), 0700);

    // This path must stay the same in three places: the configuration's listen address, the wait
    // for the socket below, and DBUS_SYSTEM_BUS_ADDRESS in SessionEnv.
    const std::filesystem::path systemSocket = m_root / "system-bus";
    std::ofstream(m_root / "system.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n  <type>system</type>\n  <listen>unix:path="
        << systemSocket.string()
        << "</listen>\n  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n"
           "</busconfig>\n";
    const Env bare{{"PATH", SearchPath()}};
    ChildProcess::Io io;
    io.stderrFile = m_root / "system-bus.log";
    // With --nofork the daemon remains our direct child, so that resetting the pointer ends the
    // bus itself and not just a parent that has already left.
    m_systemBus = std::make_unique<ChildProcess>(
        std::vector<std::string>{"dbus-daemon",
                                 "--config-file=" + (m_root / "system.conf").string(), "--nofork",
                                 "--nopidfile"},
        bare, io);
    const std::filesystem::path sessionSocket = m_root / "run" / "bus";
    // Set before the first SessionEnv call, which copies it into the environment of everything
    // started from here on.
    m_busAddress = "unix:path=" + sessionSocket.string();
    io.stderrFile = m_root / "session-bus.log";
    // The services it starts (dconf's, which keeps the settings) get the session's folders.
    m_sessionBus = std::make_unique<ChildProcess>(
        std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                 "--address=unix:path=" + sessionSocket.string()},
        SessionEnv(), io);
    if (!m_systemBus->WaitUntilReady([&] { return std::filesystem::exists(systemSocket); }, 10s) ||
        !m_sessionBus->WaitUntilReady([&] { return std::filesystem::exists(sessionSocket); }, 10s))
        Fail("no bus");

    // Read by the shell at its start.
    const std::string extensions =
        appIndicator ? std::string("['") + kAppIndicatorUuid + "']" : std::string("[]");
    // The setting is stored through a service on the session bus, so this can only come after that
    // bus is up, and must come before the shell starts.
    if (!RunCommand({"gsettings", "set", "org.gnome.shell", "enabled-extensions", extensions},
                    SessionEnv())
             .Ok())
        Fail("gsettings cannot set the extensions");
    // Input tools put the pointer in place from the top left corner, where the hot corner would
    // open the overview.
    if (!RunCommand(
             {"gsettings", "set", "org.gnome.desktop.interface", "enable-hot-corners", "false"},
             SessionEnv())
             .Ok())
        Fail("gsettings cannot turn the hot corner off");

    io.stderrFile = m_root / "shell.log";
    io.stdoutFile = m_root / "shell.out";
    m_shell = std::make_unique<ChildProcess>(
        std::vector<std::string>{"gnome-shell", "--headless", "--wayland", "--virtual-monitor",
                                 "1280x800"},
        SessionEnv(), io);
    // A shell that exits ends the wait at once instead of using up the 30 s. The wait's own result
    // is not used; the checks after it decide.
    WaitUntil(
        [&] {
            const std::string log = Log();
            return (!LoggedDisplay(log).empty() &&
                    log.find("GNOME Shell started") != std::string::npos) ||
                   !m_shell->Running();
        },
        30s, 100ms);
    m_xDisplay = LoggedDisplay(Log());
    if (!m_shell->Running() || m_xDisplay.empty()) Fail("no shell");

    // XWayland starts at its first client; one that has the shell's authority lets root in.
    std::filesystem::path authority;
    // The file's name ends in a part that differs from run to run, so it is found by its prefix.
    for (const auto& entry : std::filesystem::directory_iterator(m_root / "run"))
        if (entry.path().filename().string().starts_with(".mutter-Xwaylandauth"))
            authority = entry.path();
    // DISPLAY and XAUTHORITY go into this copy only; once root is admitted, later X11 clients
    // manage without the authority.
    Env admit = SessionEnv();
    admit["DISPLAY"] = m_xDisplay;
    admit["XAUTHORITY"] = authority.string();
    // Without an authority file the wait is skipped and the start fails directly. Otherwise xhost
    // is repeated, since its first connection is also what brings XWayland up.
    if (authority.empty() || !WaitUntil(
                                 [&] {
                                     return RunCommand({"xhost", "+si:localuser:root"}, admit).Ok();
                                 },
                                 15s, 200ms))
        Fail("XWayland does not admit root");
    // The extension claims the watcher's name on its own time after the shell's start, so the bus
    // is asked until the name has an owner.
    if (appIndicator && !WaitUntil(
                            [&] {
                                return RunCommand(
                                           {"dbus-send", "--session", "--print-reply",
                                            "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                            "org.freedesktop.DBus.NameHasOwner",
                                            "string:org.kde.StatusNotifierWatcher"},
                                           SessionEnv())
                                           .out.find("boolean true") != std::string::npos;
                            },
                            15s, 100ms))
        Fail("the AppIndicator extension offers no watcher");
}

// Clients stop before the shell they are connected to, and the shell before its buses. The folder
// goes last, as the processes have their sockets and logs in it; the error code keeps remove_all
// from throwing out of a destructor.
GnomeSession::~GnomeSession() {
    m_native.clear();
    m_shell.reset();
    m_sessionBus.reset();
    m_systemBus.reset();
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
}

// Called from the constructor, where a throw means the destructor never runs, so the folder must
// be removed here. The log is read first because it lies in that folder. Its last 2000 characters
// go into the message: a log of 5000 is cut from 3000, one of 1500 is given whole.
void GnomeSession::Fail(const std::string& why) {
    const std::string log = Log();
    m_shell.reset();
    m_sessionBus.reset();
    m_systemBus.reset();
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
    throw std::runtime_error(why + ": " + log.substr(log.size() > 2000 ? log.size() - 2000 : 0));
}

Env GnomeSession::NativeEnv() const {
    Env env = SessionEnv();
    // The shell's own socket in its runtime folder.
    for (const auto& entry : std::filesystem::directory_iterator(m_root / "run")) {
        // A socket such as "wayland-0" has a "wayland-0.lock" beside it, which is no socket. The
        // bare name is enough, as clients look it up in XDG_RUNTIME_DIR.
        const std::string name = entry.path().filename().string();
        if (name.starts_with("wayland-") && !name.ends_with(".lock")) env["WAYLAND_DISPLAY"] = name;
    }
    return env;
}

// Each call runs the tool afresh and waits for it to end; InputSession keeps one tool running
// across steps instead.
RunResult GnomeSession::Input(const std::vector<std::string>& commands) const {
    std::vector<std::string> argv{"/usr/bin/python3", TINTPOST_REMOTE_INPUT};
    argv.insert(argv.end(), commands.begin(), commands.end());
    return RunCommand(argv, NativeEnv());
}

// Commands go in through the pipe and answers come back through a file, which Send can read again
// from the start at each poll. The shell object is needed only during construction.
GnomeSession::InputSession::InputSession(const GnomeSession& shell)
    : m_output(shell.m_root / "input.out") {
    ChildProcess::Io io;
    io.pipeStdin = true;
    io.stdoutFile = m_output;
    io.stderrFile = shell.m_root / "input.err";
    m_tool = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/python3", TINTPOST_REMOTE_INPUT, "--serve"},
        shell.NativeEnv(), io);
}

std::optional<std::string> GnomeSession::InputSession::Send(
    const std::vector<std::string>& commands) {
    std::string line;
    for (const std::string& word : commands) line += (line.empty() ? "" : " ") + word;
    // One call is one line: {"key", "Down", "key", "Right"} is sent as "key Down key Right" and
    // gets a single answer.
    if (!m_tool->WriteStdin(line + "\n", 10s)) return std::nullopt;
    std::vector<std::string> answers;
    if (!WaitUntil(
            [&] {
                // Whole lines only: the tool ends each answer with a newline.
                const std::string out = ReadFile(m_output);
                // Cuts off an answer still being written: "ok\nerr" leaves "ok\n". With no newline
                // at all, rfind gives npos, and npos + 1 wraps to 0, so nothing is left.
                std::stringstream lines(out.substr(0, out.rfind('\n') + 1));
                answers.clear();
                for (std::string answer; std::getline(lines, answer);) answers.push_back(answer);
                return answers.size() > m_answers;
            },
            15s, 20ms))
        return std::nullopt;
    // m_answers counts the answers already handed out. After two of them the wait is for a third
    // line, which is answers[2].
    return answers[m_answers++];
}

bool GnomeSession::LeaveOverview() const {
    const Env env = SessionEnv();
    const auto shellSays = [&](const std::vector<std::string>& args) {
        std::vector<std::string> argv{"dbus-send", "--session", "--print-reply",
                                      "--dest=org.gnome.Shell", "/org/gnome/Shell"};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunCommand(argv, env);
    };
    // The Set is sent again on each try and its reply ignored; only what the following Get reports
    // ends the wait.
    return WaitUntil(
        [&] {
            shellSays({"org.freedesktop.DBus.Properties.Set", "string:org.gnome.Shell",
                       "string:OverviewActive", "variant:boolean:false"});
            return shellSays({"org.freedesktop.DBus.Properties.Get", "string:org.gnome.Shell",
                              "string:OverviewActive"})
                       .out.find("boolean false") != std::string::npos;
        },
        15s, 200ms);
}

ChildProcess& GnomeSession::StartNative(const std::vector<std::string>& argv,
                                        const std::filesystem::path& output) {
    const Env env = NativeEnv();
    ChildProcess::Io io;
    io.stdoutFile = output;
    io.stderrFile = output.string() + ".err";
    // Held by pointer, so the reference returned stays valid when later clients make the vector
    // grow.
    m_native.push_back(std::make_unique<ChildProcess>(argv, env, io));
    return *m_native.back();
}

std::string GnomeSession::Log() const {
    // Both streams, one after the other: the order of lines across the two is not the order in
    // time.
    return ReadFile(m_root / "shell.log") + ReadFile(m_root / "shell.out");
}

// Built anew at each call, with the home and XDG folders inside m_root so that the user's own
// settings are neither read nor changed. It names no display; callers add the one they need.
Env GnomeSession::SessionEnv() const {
    return {{"PATH", SearchPath()},
            {"HOME", (m_root / "home").string()},
            {"XDG_RUNTIME_DIR", (m_root / "run").string()},
            {"XDG_CONFIG_HOME", (m_root / "config").string()},
            {"XDG_DATA_HOME", (m_root / "data").string()},
            {"XDG_CACHE_HOME", (m_root / "cache").string()},
            {"DBUS_SESSION_BUS_ADDRESS", m_busAddress},
            {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (m_root / "system-bus").string()},
            {"LANG", "C.UTF-8"}};
}

}  // namespace e2e
