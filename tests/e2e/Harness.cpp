#include "e2e/Harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QBuffer>
#include <QGuiApplication>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/DialogTemplate.h"
#include "res/DialogTemplates.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

std::string FindExecutable(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return name;
}

int OpenOrNull(const std::filesystem::path& file, int flags) {
    const std::string p = file.empty() ? std::string("/dev/null") : file.string();
    return open(p.c_str(), flags | O_CLOEXEC, 0644);
}

// fork + execve with every string prepared beforehand, so that the child only makes
// async-signal-safe calls. fds[0..2] become the child's stdin, stdout and stderr.
pid_t Spawn(const std::vector<std::string>& argv, const Env& env, const int fds[3], int passFd) {
    if (argv.empty()) return -1;
    const std::string exe = FindExecutable(argv[0]);
    std::vector<std::string> envStrings;
    for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
    std::vector<char*> cargv, cenv;
    for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    for (auto& e : envStrings) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    const pid_t parent = getpid();

    const pid_t pid = fork();
    if (pid != 0) return pid;
    // The child.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    for (int i = 0; i < 3; ++i) {
        if (dup2(fds[i], i) < 0) _exit(127);
    }
    if (passFd >= 0) fcntl(passFd, F_SETFD, 0);
    // The test process ignores SIGPIPE; its children must not inherit that.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(exe.c_str(), cargv.data(), cenv.data());
    _exit(127);
}

void IgnoreSigpipe() {
    static const bool done = [] {
        signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)done;
}

int DecodeStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void KillGroup(pid_t pid, int sig) {
    if (pid > 0) kill(-pid, sig);
}

std::string WindowArg(WindowId w) {
    return std::to_string(w);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Env& env, const Io& io)
    : m_output(io.stdoutFile) {
    IgnoreSigpipe();
    int in[2] = {-1, -1};
    int fds[3];
    if (io.pipeStdin) {
        if (pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        fds[0] = in[0];
    } else {
        fds[0] = OpenOrNull({}, O_RDONLY);
    }
    fds[1] = OpenOrNull(io.stdoutFile, O_WRONLY | O_CREAT | O_TRUNC);
    fds[2] = OpenOrNull(io.stderrFile, O_WRONLY | O_CREAT | O_TRUNC);
    m_pid = Spawn(argv, env, fds, io.passFd);
    for (int fd : fds) close(fd);
    if (io.pipeStdin) m_stdin = in[1];
    if (m_pid < 0) throw std::runtime_error("cannot start " + argv.at(0));
}

ChildProcess::~ChildProcess() {
    Stop();
}

bool ChildProcess::WriteStdinAndClose(std::string_view data, std::chrono::milliseconds timeout) {
    if (m_stdin < 0) return data.empty();
    const auto deadline = Clock::now() + timeout;
    bool ok = true;
    while (!data.empty()) {
        pollfd p{m_stdin, POLLOUT, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            ok = false;
            break;
        }
        const ssize_t n = write(m_stdin, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            ok = false;
            break;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    close(m_stdin);
    m_stdin = -1;
    return ok;
}

bool ChildProcess::Running() {
    return !Wait(0ms).has_value();
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    if (m_status || m_pid < 0) return m_status;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            m_status = DecodeStatus(status);
            return m_status;
        }
        if (r < 0 && errno != EINTR) {
            m_status = -1;
            return m_status;
        }
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(5ms);
    }
}

void ChildProcess::Stop() {
    if (m_stdin >= 0) {
        close(m_stdin);
        m_stdin = -1;
    }
    if (m_pid < 0) return;
    if (!m_status) {
        KillGroup(m_pid, SIGTERM);
        // A stopped process keeps SIGTERM pending until it runs again.
        KillGroup(m_pid, SIGCONT);
        if (!Wait(3s)) {
            KillGroup(m_pid, SIGKILL);
            Wait(10s);
        }
    }
    // Whatever the process left behind in its group goes too.
    KillGroup(m_pid, SIGKILL);
    m_pid = -1;
}

// ---------------------------------------------------------------------------------------------

RunResult RunCommand(const std::vector<std::string>& argv, const Env& env, std::string_view input,
                     std::chrono::milliseconds timeout) {
    IgnoreSigpipe();
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) {
        throw std::runtime_error("pipe failed");
    }
    const int fds[3] = {in[0], out[1], err[1]};
    const pid_t pid = Spawn(argv, env, fds, -1);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    for (int fd : {in[1], out[0], err[0]}) fcntl(fd, F_SETFL, O_NONBLOCK);

    RunResult result;
    int inFd = in[1];
    if (input.empty()) {
        close(inFd);
        inFd = -1;
    }
    int outFds[2] = {out[0], err[0]};
    std::string* sinks[2] = {&result.out, &result.err};
    const auto deadline = Clock::now() + timeout;
    bool timedOut = false;
    while (inFd >= 0 || outFds[0] >= 0 || outFds[1] >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        std::vector<pollfd> p;
        if (inFd >= 0) p.push_back({inFd, POLLOUT, 0});
        for (int fd : outFds) {
            if (fd >= 0) p.push_back({fd, POLLIN, 0});
        }
        if (poll(p.data(), p.size(), static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        for (const pollfd& q : p) {
            if (!q.revents) continue;
            if (q.fd == inFd) {
                const ssize_t n = write(inFd, input.data(), input.size());
                if (n > 0) input.remove_prefix(static_cast<std::size_t>(n));
                if ((n < 0 && errno != EAGAIN && errno != EINTR) || input.empty()) {
                    close(inFd);
                    inFd = -1;
                }
                continue;
            }
            const int k = q.fd == outFds[0] ? 0 : 1;
            char buf[65536];
            const ssize_t n = read(q.fd, buf, sizeof buf);
            if (n > 0) {
                sinks[k]->append(buf, static_cast<std::size_t>(n));
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                close(q.fd);
                outFds[k] = -1;
            }
        }
    }
    for (int fd : {inFd, outFds[0], outFds[1]}) {
        if (fd >= 0) close(fd);
    }
    if (timedOut) KillGroup(pid, SIGKILL);
    // The output is closed; the process is about to end (or hangs with its output closed).
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, timedOut ? 0 : WNOHANG);
        if (r == pid) {
            if (!timedOut) result.status = DecodeStatus(status);
            break;
        }
        if (r < 0 && errno != EINTR) break;
        if (timedOut || Clock::now() >= deadline) {
            timedOut = true;
            KillGroup(pid, SIGKILL);
            continue;
        }
        std::this_thread::sleep_for(2ms);
    }
    if (timedOut) result.status.reset();
    KillGroup(pid, SIGKILL);
    return result;
}

bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout,
               std::chrono::milliseconds interval) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (pred()) return true;
        if (Clock::now() >= deadline) return pred();
        std::this_thread::sleep_for(interval);
    }
}

// ---------------------------------------------------------------------------------------------

TempHome::TempHome() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tintpost-e2e-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_root = pattern;
    for (const char* d : {"home", "config", "cache", "data", "logs"}) {
        std::filesystem::create_directory(m_root / d);
    }
    std::filesystem::create_directory(RuntimeDir());
    chmod(RuntimeDir().c_str(), 0700);
}

TempHome::~TempHome() {
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
}

Env TempHome::Vars() const {
    return {{"HOME", (m_root / "home").string()},
            {"XDG_CONFIG_HOME", ConfigHome().string()},
            {"XDG_RUNTIME_DIR", RuntimeDir().string()},
            {"XDG_CACHE_HOME", (m_root / "cache").string()},
            {"XDG_DATA_HOME", (m_root / "data").string()}};
}

// ---------------------------------------------------------------------------------------------

XServer::XServer() {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    Env env = ClientEnv();
    env.erase("DISPLAY");
    ChildProcess::Io io;
    io.stderrFile = LogPath("Xvfb");
    io.passFd = ready[1];
    m_xvfb = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(ready[1]), "-noreset",
                                 "-screen", "0", "1280x1024x24", "-dpi", "96", "-nolisten", "tcp"},
        env, io);
    close(ready[1]);

    // Xvfb writes its display number once it accepts connections.
    std::string number;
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
    if (number.find('\n') == std::string::npos) {
        const std::string log = ReadFile(LogPath("Xvfb"));
        m_xvfb.reset();
        throw std::runtime_error("Xvfb did not start: " + log);
    }
    number.erase(number.find('\n'));
    m_display = ":" + number;
}

XServer::~XServer() {
    // Clients first, newest first, then the server under them.
    while (!m_clients.empty()) m_clients.pop_back();
    m_xvfb.reset();
}

Env XServer::ClientEnv() const {
    Env env = m_home.Vars();
    const char* path = std::getenv("PATH");
    env["PATH"] = path ? path : "/usr/local/bin:/usr/bin:/bin";
    env["LANG"] = "C.UTF-8";
    if (!m_display.empty()) env["DISPLAY"] = m_display;
    env["DBUS_SESSION_BUS_ADDRESS"] = m_busAddress.empty()
                                          ? "unix:path=" + (m_home.RuntimeDir() / "no-bus").string()
                                          : m_busAddress;
    for (const char* pass : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TMPDIR"}) {
        if (const char* v = std::getenv(pass)) env[pass] = v;
    }
    return env;
}

std::filesystem::path XServer::LogPath(const std::string& name) const {
    return m_home.Root() / "logs" / (name + ".log");
}

ChildProcess& XServer::StartClient(const std::vector<std::string>& argv, const std::string& name,
                                   bool pipeStdin) {
    ChildProcess::Io io;
    io.stdoutFile = LogPath(name + "-" + std::to_string(++m_logCount));
    io.stderrFile = io.stdoutFile;
    io.pipeStdin = pipeStdin;
    m_clients.push_back(std::make_unique<ChildProcess>(argv, ClientEnv(), io));
    return *m_clients.back();
}

RunResult XServer::RunClient(const std::vector<std::string>& argv, std::string_view input,
                             std::chrono::milliseconds timeout) const {
    return RunCommand(argv, ClientEnv(), input, timeout);
}

bool XServer::StartWindowManager() {
    ChildProcess& wm = StartClient({"openbox", "--sm-disable"}, "openbox");
    return WaitUntil(
               [&] {
                   return !wm.Running() || RunClient({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"})
                                                   .out.find("window id") != std::string::npos;
               },
               10s) &&
           wm.Running();
}

bool XServer::StartTrayHost() {
    ChildProcess& tray =
        StartClient({"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request",
                     "--height", "24", "--SetDockType", "true", "--transparent", "false"},
                    "trayer");
    return WaitUntil(
               [&] {
                   return !tray.Running() ||
                          RunClient({"xdotool", "search", "--onlyvisible", "--class", "trayer"})
                              .Ok();
               },
               10s) &&
           tray.Running();
}

bool XServer::StartSessionBus() {
    const std::filesystem::path socket = m_home.RuntimeDir() / "bus";
    ChildProcess& bus = StartClient({"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                     "--address=unix:path=" + socket.string()},
                                    "dbus-daemon");
    if (!WaitUntil([&] { return std::filesystem::exists(socket) || !bus.Running(); }, 10s) ||
        !bus.Running()) {
        return false;
    }
    m_busAddress = "unix:path=" + socket.string();
    return true;
}

bool XServer::SetClipboard(std::string_view bytes, const std::string& mime) {
    if (m_clipboardOwner) {
        for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
            if (it->get() == m_clipboardOwner) {
                m_clients.erase(it);
                break;
            }
        }
        m_clipboardOwner = nullptr;
    }
    // -quiet keeps xclip in the foreground, so it stays ours to stop.
    std::vector<std::string> argv{"xclip", "-quiet", "-selection", "clipboard", "-i"};
    if (!mime.empty()) argv.insert(argv.end(), {"-t", mime});
    const WindowId before = ClipboardOwner();
    ChildProcess& owner = StartClient(argv, "xclip", true);
    m_clipboardOwner = &owner;
    if (!owner.WriteStdinAndClose(bytes)) return false;
    // xclip reads all of its input before it takes the selection, so a new owner means the new
    // content. Asking the server rather than xclip keeps this independent of whether xclip is
    // still busy with an earlier reader.
    return WaitUntil(
               [&] {
                   const WindowId now = ClipboardOwner();
                   return (now != 0 && now != before) || !owner.Running();
               },
               10s) &&
           owner.Running();
}

WindowId XServer::ClipboardOwner() const {
    xcb_connection_t* c = xcb_connect(m_display.c_str(), nullptr);
    WindowId owner = 0;
    if (!xcb_connection_has_error(c)) {
        const char name[] = "CLIPBOARD";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        if (atom) {
            xcb_get_selection_owner_reply_t* reply =
                xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
            if (reply) owner = reply->owner;
            std::free(reply);
        }
        std::free(atom);
    }
    xcb_disconnect(c);
    return owner;
}

std::optional<std::string> XServer::ReadClipboard(std::chrono::milliseconds timeout) const {
    RunResult r = RunClient({"xclip", "-selection", "clipboard", "-o"}, {}, timeout);
    if (!r.Ok()) return std::nullopt;
    return std::move(r.out);
}

std::vector<std::string> XServer::ClipboardTargets() const {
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
    return RunClient({"xdotool", "mousemove", "--window", WindowArg(window), std::to_string(p.x()),
                      std::to_string(p.y()), "click", std::to_string(button)})
        .Ok();
}

bool XServer::Key(WindowId window, const std::string& keysym) const {
    return RunClient({"xdotool", "key", "--window", WindowArg(window), keysym}).Ok();
}

bool XServer::Type(WindowId window, const std::string& text) const {
    return RunClient({"xdotool", "type", "--window", WindowArg(window), "--", text}).Ok();
}

QImage XServer::Screenshot(WindowId window) const {
    const RunResult r =
        RunClient({"import", "-silent", "-window", window ? WindowArg(window) : "root", "png:-"});
    if (!r.Ok()) return {};
    QImage image = QImage::fromData(reinterpret_cast<const uchar*>(r.out.data()),
                                    static_cast<int>(r.out.size()), "PNG");
    return image.convertToFormat(QImage::Format_RGB32);
}

// ---------------------------------------------------------------------------------------------

Program::Program(XServer& x, std::vector<std::string> args, Env extraEnv) : m_x(x) {
    Env env = x.ClientEnv();
    env["QT_QPA_PLATFORM"] = "xcb";
    for (auto& [k, v] : extraEnv) env[k] = v;
    args.insert(args.begin(), TINTPOST_BIN);
    ChildProcess::Io io;
    m_log = x.LogPath("tintpost");
    io.stdoutFile = x.LogPath("tintpost-stdout");
    io.stderrFile = m_log;
    m_process = std::make_unique<ChildProcess>(args, env, io);
}

Program::~Program() {
    m_process.reset();
}

bool Program::WaitForMainWindow(std::chrono::milliseconds timeout) {
    // Polled rather than `search --sync`, so that a program that dies at start fails at once.
    WaitUntil(
        [&] {
            if (!Running()) return true;
            const RunResult r = m_x.RunClient(
                {"xdotool", "search", "--onlyvisible", "--name", "^Tintpost Ver 1\\.0$"});
            if (!r.Ok()) return false;
            m_window = std::strtoul(r.out.c_str(), nullptr, 10);
            return m_window != 0;
        },
        timeout, 50ms);
    return m_window != 0 && Running();
}

QRect Program::Geometry() const {
    const RunResult r =
        m_x.RunClient({"xdotool", "getwindowgeometry", "--shell", WindowArg(m_window)});
    std::map<std::string, int> v;
    std::stringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) v[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    }
    return {v["X"], v["Y"], v["WIDTH"], v["HEIGHT"]};
}

QRect Program::ControlRect(int id) const {
    return e2e::ControlRect(id);
}

bool Program::ClickControl(int id) const {
    return m_x.Click(m_window, ControlRect(id).center());
}

std::string Program::Stderr() const {
    return ReadFile(m_log);
}

// ---------------------------------------------------------------------------------------------

namespace {

DialogBaseUnits MainBaseUnits() {
    static const DialogBaseUnits base = [] {
        EnsureApplication();
        return BaseUnitsForFont(DialogFont(res::MainDialogTemplate()));
    }();
    return base;
}

}  // namespace

void EnsureApplication() {
    if (QGuiApplication::instance()) return;
    // Kept for the life of the test process; the offscreen platform needs no display.
    static int argc = 3;
    static char arg0[] = "e2e", arg1[] = "-platform", arg2[] = "offscreen";
    static char* argv[] = {arg0, arg1, arg2, nullptr};
    new QGuiApplication(argc, argv);
}

QRect ControlRect(int id) {
    for (const ControlTemplate& c : res::MainDialogTemplate().controls) {
        if (c.id == id) return DialogUnitsToPixels(QRect(c.x, c.y, c.cx, c.cy), MainBaseUnits());
    }
    return {};
}

QSize MainWindowSize() {
    const DialogTemplate& t = res::MainDialogTemplate();
    return DialogUnitsToPixels(QSize(t.cx, t.cy), MainBaseUnits());
}

namespace {

DialogBaseUnits PickerBaseUnits() {
    // Through MainBaseUnits for the application it makes; the font is the picker template's own.
    MainBaseUnits();
    static const DialogBaseUnits base = BaseUnitsForFont(DialogFont(res::PickerDialogTemplate()));
    return base;
}

}  // namespace

QRect PickerControlRect(int id) {
    for (const ControlTemplate& c : res::PickerDialogTemplate().controls) {
        if (c.id == id) {
            return DialogUnitsToPixels(QRect(c.x, c.y, c.cx, c.cy), PickerBaseUnits());
        }
    }
    return {};
}

QSize PickerWindowSize() {
    const DialogTemplate& t = res::PickerDialogTemplate();
    return DialogUnitsToPixels(QSize(t.cx, t.cy), PickerBaseUnits());
}

QColor ColourAt(const QImage& image, const QRect& r) {
    const QPoint c = r.center();
    if (!image.valid(c)) return {};
    return image.pixelColor(c);
}

}  // namespace e2e
