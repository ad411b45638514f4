/*
 * Runs end-to-end tests of a desktop program against private X11 and Wayland sessions. A fork and
 * exec helper underlies both ways of running commands: long-lived children that are stopped when
 * their owner goes, and one-shot runs that collect output under a deadline. The X session starts
 * its server, then clients with an environment built from a temporary home, and looks at the
 * screen through command-line tools or short xcb connections. Readiness is polled with a time
 * limit, and waits on a started process mostly end early if it dies. Portal, map recorder and
 * program objects build on a running X session, and control positions come from the dialog
 * templates.
 */
#include "e2e/Harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "dialogkit/DialogTemplate.h"
#include "res/DialogTemplates.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Does the PATH search in the parent, because execve does none and the forked child should not
// allocate. A name with a slash is returned as it is. A name that is not found also comes back
// unchanged, so the failure shows up later, at execve.
std::string FindExecutable(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty PATH entry stands for the current directory: with PATH "/a::/b" and name "x"
        // the candidates are /a/x, ./x and /b/x, in that order.
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return name;
}

// An empty path selects /dev/null. The mode matters only when flags contain O_CREAT. A failed open
// returns -1, which Spawn's child meets as a failing dup2 and turns into exit code 127.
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
    // The pointers refer to the strings owned by argv, which therefore has to stay unchanged until
    // after the fork. The const_cast only satisfies execve's signature.
    for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    // Taken only after envStrings is complete: a growing vector moves its strings, and the buffer
    // of a short string moves with it, which would leave earlier pointers dangling.
    for (auto& e : envStrings) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    // Remembered before the fork, so that the child can tell whether its parent is still the same
    // process.
    const pid_t parent = getpid();

    const pid_t pid = fork();
    // The parent leaves here with the child's pid, or with -1 when fork failed. Everything below
    // runs in the child only.
    if (pid != 0) return pid;
    // The child.
    setpgid(0, 0);
    // Has the kernel kill the child when the thread that forked it ends, so a crashing test does
    // not leave it running.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Covers a parent that died before the prctl call: no signal would come for that death, but
    // the child has been handed to another parent by then.
    if (getppid() != parent) _exit(127);
    for (int i = 0; i < 3; ++i) {
        // The descriptors were opened close-on-exec. The copies made by dup2 do not carry that
        // flag, so 0 to 2 survive the execve while the originals vanish.
        if (dup2(fds[i], i) < 0) _exit(127);
    }
    // Descriptor flags belong to the process, so clearing close-on-exec here leaves the parent's
    // copy as it was. The new program finds the descriptor under the same number, which can thus
    // be passed to it as an argument.
    if (passFd >= 0) fcntl(passFd, F_SETFD, 0);
    // The test process ignores SIGPIPE; its children must not inherit that.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &dfl, nullptr);
    // The signal mask also survives execve. A SIGTERM blocked in the test's thread would otherwise
    // stay blocked in the child, and Stop would have to wait for its SIGKILL.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(exe.c_str(), cargv.data(), cenv.data());
    // Reached only when execve failed. _exit skips the exit handlers and buffered output copied
    // from the test process, and 127 is the shell's code for a command that was not found.
    _exit(127);
}

// With the signal ignored, writing to a pipe whose reader has gone fails with EPIPE instead of
// ending the test process. The static initialiser makes this happen once, however many callers
// there are.
void IgnoreSigpipe() {
    static const bool done = [] {
        signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)done;
}

// Follows the shell's convention: exit code 3 gives 3, and death by SIGKILL, signal 9, gives 128 +
// 9 = 137.
int DecodeStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// A negative pid addresses the process group, which Spawn's child numbers after itself, so its own
// children are reached too. The guard matters: 0 would signal the test's own group, and a failed
// fork's -1 would turn into process 1.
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
    // Comes before any pipe is written to, since the child may end before WriteStdinAndClose has
    // delivered its data.
    IgnoreSigpipe();
    int in[2] = {-1, -1};
    int fds[3];
    if (io.pipeStdin) {
        // Close-on-exec on both ends keeps the write end out of the child. If the child held it,
        // its own stdin would never reach end of file.
        if (pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        fds[0] = in[0];
    } else {
        fds[0] = OpenOrNull({}, O_RDONLY);
    }
    fds[1] = OpenOrNull(io.stdoutFile, O_WRONLY | O_CREAT | O_TRUNC);
    fds[2] = OpenOrNull(io.stderrFile, O_WRONLY | O_CREAT | O_TRUNC);
    m_pid = Spawn(argv, env, fds, io.passFd);
    // The child has its own copies by now. Dropping the read end here is what makes a later write
    // fail once the child is gone. io.passFd is not touched; closing it is up to the caller.
    for (int fd : fds) close(fd);
    if (io.pipeStdin) m_stdin = in[1];
    // Catches a failed fork only. A program that cannot be executed still yields a valid pid and
    // shows up later as exit status 127.
    if (m_pid < 0) throw std::runtime_error("cannot start " + argv.at(0));
}

ChildProcess::~ChildProcess() {
    Stop();
}

// Closes stdin on success and on failure alike, so it works once per child. A later call, or one
// on a child started without a pipe, returns true only for empty data.
bool ChildProcess::WriteStdinAndClose(std::string_view data, std::chrono::milliseconds timeout) {
    if (m_stdin < 0) return data.empty();
    const auto deadline = Clock::now() + timeout;
    bool ok = true;
    while (!data.empty()) {
        pollfd p{m_stdin, POLLOUT, 0};
        // Recomputed in every round, so that all rounds share one deadline instead of each getting
        // the full timeout.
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
    // The child sees end of file only now. Programs that read all of their input before acting, as
    // xclip does, depend on it.
    close(m_stdin);
    m_stdin = -1;
    return ok;
}

// A zero timeout still makes one waitpid call, so asking also reaps a child that has ended and
// stores its status in m_status.
bool ChildProcess::Running() {
    return !Wait(0ms).has_value();
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    // A process can be reaped only once, so the first result is kept and handed out again. After
    // Stop, m_pid is -1 and this returns whatever status was recorded, possibly none.
    if (m_status || m_pid < 0) return m_status;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            m_status = DecodeStatus(status);
            return m_status;
        }
        // An error such as ECHILD means that no status will ever arrive. Recording -1 makes the
        // child count as ended, so that callers polling Running do not wait for nothing.
        if (r < 0 && errno != EINTR) {
            m_status = -1;
            return m_status;
        }
        // Checked after waitpid, so a child that ended just before the deadline is still noticed.
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(5ms);
    }
}

// Ends the child in steps: end of file on its stdin, SIGTERM with up to 3 s to react, then SIGKILL
// with up to 10 s to be reaped. The signals go to the whole group. A second call does nothing,
// because m_pid is -1 by then.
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
    // Feeds input and drains stdout and stderr in a single poll loop. Done one after the other,
    // both sides could block for good: the command on a full output pipe, the test on a full input
    // pipe. One deadline covers the transfer and the wait for the exit.
    IgnoreSigpipe();
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) {
        throw std::runtime_error("pipe failed");
    }
    const int fds[3] = {in[0], out[1], err[1]};
    const pid_t pid = Spawn(argv, env, fds, -1);
    // The child's ends have to be closed here. As long as the test held a write end of out or err,
    // reading them would never report end of file.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // Non-blocking, so that a large input is written only as far as the pipe has room and the loop
    // returns to reading output and checking the deadline.
    for (int fd : {in[1], out[0], err[0]}) fcntl(fd, F_SETFL, O_NONBLOCK);

    RunResult result;
    int inFd = in[1];
    // Without input the pipe is closed at once, and a command that reads stdin sees end of file
    // straight away.
    if (input.empty()) {
        close(inFd);
        inFd = -1;
    }
    int outFds[2] = {out[0], err[0]};
    std::string* sinks[2] = {&result.out, &result.err};
    const auto deadline = Clock::now() + timeout;
    bool timedOut = false;
    // Ends when all three pipes are closed, not when the command exits. A background process that
    // inherited stdout therefore keeps the loop going, up to the deadline.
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
        // After EINTR the entries still have revents 0, so the pass below does nothing and the
        // next round computes the remaining time anew.
        if (poll(p.data(), p.size(), static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        for (const pollfd& q : p) {
            // Hang-ups and errors are let through as well as readiness: the read or write that
            // follows reports them, and its result closes the descriptor.
            if (!q.revents) continue;
            if (q.fd == inFd) {
                const ssize_t n = write(inFd, input.data(), input.size());
                if (n > 0) input.remove_prefix(static_cast<std::size_t>(n));
                // Partial writes are normal: if 65536 of 100000 bytes fit, 34464 stay in input for
                // a later round. A command that closes its stdin early only ends the feeding; its
                // output and status still count.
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
    // After a normal end all three are -1 already; this closes what a timeout or a poll error left
    // open.
    for (int fd : {inFd, outFds[0], outFds[1]}) {
        if (fd >= 0) close(fd);
    }
    // Has to precede the wait below, which blocks once timedOut is set.
    if (timedOut) KillGroup(pid, SIGKILL);
    // The output is closed; the process is about to end (or hangs with its output closed).
    for (;;) {
        int status = 0;
        // Polls while the deadline still holds, so that a command that closed its output but keeps
        // running can be caught. After a SIGKILL the exit is certain to come, and a blocking wait
        // is enough.
        const pid_t r = waitpid(pid, &status, timedOut ? 0 : WNOHANG);
        if (r == pid) {
            // A killed command gets no status, so callers can tell a timeout from a command that
            // ended by a signal of its own, which would give a number above 128.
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
    // The command itself has been reaped; this reaches background processes it left in its group.
    KillGroup(pid, SIGKILL);
    return result;
}

// Calls pred at least once, even with a zero timeout. A running pred is not interrupted, so the
// total may exceed the timeout by the length of a call. Many callers let pred store what it found
// in a captured variable.
bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout,
               std::chrono::milliseconds interval) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (pred()) return true;
        // One last look, because the condition may have come true between the previous call and
        // the deadline.
        if (Clock::now() >= deadline) return pred();
        std::this_thread::sleep_for(interval);
    }
}

// ---------------------------------------------------------------------------------------------

TempHome::TempHome() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tintpost-e2e-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the real directory name afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_root = pattern;
    for (const char* d : {"home", "config", "cache", "data", "logs"}) {
        std::filesystem::create_directory(m_root / d);
    }
    std::filesystem::create_directory(RuntimeDir());
    // The XDG rules want the runtime directory open to its owner alone, and create_directory's
    // permissions depend on the umask.
    chmod(RuntimeDir().c_str(), 0700);
}

TempHome::~TempHome() {
    std::error_code ec;
    // The error_code overload does not throw for files that cannot be removed, which matters in a
    // destructor.
    std::filesystem::remove_all(m_root, ec);
}

// Points the home and every XDG directory used here into the temporary tree, so that clients
// neither read nor change the settings of the user running the tests.
Env TempHome::Vars() const {
    return {{"HOME", (m_root / "home").string()},
            {"XDG_CONFIG_HOME", ConfigHome().string()},
            {"XDG_RUNTIME_DIR", RuntimeDir().string()},
            {"XDG_CACHE_HOME", (m_root / "cache").string()},
            {"XDG_DATA_HOME", (m_root / "data").string()}};
}

// ---------------------------------------------------------------------------------------------

XServer::XServer() {
    // The server picks a free display number itself and reports it through this pipe, so that
    // several test processes can run side by side without agreeing on numbers.
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    Env env = ClientEnv();
    env.erase("DISPLAY");
    ChildProcess::Io io;
    io.stderrFile = LogPath("Xvfb");
    io.passFd = ready[1];
    // -displayfd names the write end, which stays open in the child through io.passFd. -noreset
    // keeps the server's state when its last client disconnects, which the short-lived tools used
    // here would otherwise trigger. Fixed screen size and dpi keep positions repeatable.
    m_xvfb = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(ready[1]), "-noreset",
                                 "-screen", "0", "1280x1024x24", "-dpi", "96", "-nolisten", "tcp"},
        env, io);
    // With the test's copy closed, a server that dies at start gives end of file at once instead
    // of letting the loop run for its 15 s.
    close(ready[1]);

    // Xvfb writes its display number once it accepts connections.
    std::string number;
    const auto deadline = Clock::now() + 15s;
    // The newline marks the number as complete, since a read may deliver only part of it: "9"
    // followed by "9\n" makes display ":99".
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
        // Read before throwing: the exception also destroys the temporary home, and the log with
        // it.
        const std::string log = ReadFile(LogPath("Xvfb"));
        m_xvfb.reset();
        throw std::runtime_error("Xvfb did not start: " + log);
    }
    number.erase(number.find('\n'));
    m_display = ":" + number;
}

// Attaches to a display that already runs. No server is started, so m_xvfb stays null and the
// destructor stops only the clients started through this object.
XServer::XServer(std::string display) : m_display(std::move(display)) {}

XServer::~XServer() {
    // Clients first, newest first, then the server under them.
    while (!m_clients.empty()) m_clients.pop_back();
    // Done here rather than left to member destruction, so that the order does not depend on how
    // the members are declared.
    m_xvfb.reset();
}

// Built from nothing rather than copied from the test's environment, so that only the variables
// named here reach a client. DISPLAY is left out while the server's number is still unknown.
Env XServer::ClientEnv() const {
    Env env = m_home.Vars();
    const char* path = std::getenv("PATH");
    env["PATH"] = path ? path : "/usr/local/bin:/usr/bin:/bin";
    env["LANG"] = "C.UTF-8";
    if (!m_display.empty()) env["DISPLAY"] = m_display;
    // Before StartSessionBus the address names a socket that does not exist. Clients then fail to
    // connect, instead of falling back to a bus of the user running the tests.
    env["DBUS_SESSION_BUS_ADDRESS"] = m_busAddress.empty()
                                          ? "unix:path=" + (m_home.RuntimeDir() / "no-bus").string()
                                          : m_busAddress;
    // Sanitizer settings have to be passed on by name, or instrumented programs would run with
    // default options.
    for (const char* pass : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TMPDIR"}) {
        if (const char* v = std::getenv(pass)) env[pass] = v;
    }
    return env;
}

std::filesystem::path XServer::LogPath(const std::string& name) const {
    return m_home.Root() / "logs" / (name + ".log");
}

std::filesystem::path XServer::NewLogPath(const std::string& name) {
    // The counter is shared by all names, so a first openbox and then a first trayer log to
    // openbox-1.log and trayer-2.log. A restarted client gets a new file and does not truncate the
    // old one.
    return LogPath(name + "-" + std::to_string(++m_logCount));
}

ChildProcess& XServer::StartClient(const std::vector<std::string>& argv, const std::string& name,
                                   bool pipeStdin) {
    ChildProcess::Io io;
    io.stdoutFile = NewLogPath(name);
    io.stderrFile = io.stdoutFile;
    io.pipeStdin = pipeStdin;
    // m_clients owns the process. The returned reference survives later starts, because the vector
    // holds pointers, and ends when StopClient or the destructor removes the entry.
    m_clients.push_back(std::make_unique<ChildProcess>(argv, ClientEnv(), io));
    return *m_clients.back();
}

RunResult XServer::RunClient(const std::vector<std::string>& argv, std::string_view input,
                             std::chrono::milliseconds timeout) const {
    return RunCommand(argv, ClientEnv(), input, timeout);
}

bool XServer::StartWindowManager() {
    // The system's configuration without the iconify animation: while it runs, the frame of a
    // window that is being restored is not where the window is, and clicks miss it.
    std::string config = ReadFile("/etc/xdg/openbox/rc.xml");
    const std::string animate = "<animateIconify>yes</animateIconify>";
    if (const auto at = config.find(animate); at != std::string::npos)
        config.replace(at, animate.size(), "<animateIconify>no</animateIconify>");
    const std::filesystem::path rc = m_home.Root() / "openbox-rc.xml";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // openbox opens it.
    std::ofstream(rc) << config;
    ChildProcess& wm =
        StartClient({"openbox", "--sm-disable", "--config-file", rc.string()}, "openbox");
    // A running window manager announces itself through this root property. The wait also ends
    // when openbox dies, and the final Running check turns that case into false.
    return WaitUntil(
               [&] {
                   return !wm.Running() || RunClient({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"})
                                                   .out.find("window id") != std::string::npos;
               },
               10s) &&
           wm.Running();
}

bool XServer::StartTrayHost() {
    // Makes the call usable as a restart, and frees the tray selection so that the check below
    // cannot be satisfied by the previous host.
    StopTrayHost();
    ChildProcess& tray =
        StartClient({"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request",
                     "--height", "24", "--SetDockType", "true", "--transparent", "false"},
                    "trayer");
    m_trayHost = &tray;
    // Ready once it owns the tray's manager selection, wherever the window manager puts it.
    return WaitUntil([&] { return !tray.Running() || SelectionOwner("_NET_SYSTEM_TRAY_S0") != 0; },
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
    // Set only once the bus is up. Clients started earlier keep the dead address, so the bus has
    // to be started before any program that is to use it.
    m_busAddress = "unix:path=" + socket.string();
    return true;
}

// Also false when the bus cannot be reached, since dbus-send then prints no reply to search.
bool XServer::BusHasName(const std::string& name) const {
    return RunClient({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                      "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                      "string:" + name})
               .out.find("boolean true") != std::string::npos;
}

// Erasing the entry destroys the ChildProcess, which stops the process and waits for it. The
// pointer is taken by reference so that the caller's member is reset and does not dangle. Null is
// accepted.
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
    // Killing first means that StopClient's gentler sequence has only to reap the process, and
    // trayer gets no chance to tidy up.
    if (m_trayHost) KillGroup(m_trayHost->Pid(), SIGKILL);
    StopClient(m_trayHost);
}

// A file that cannot be opened reads as an empty string. Callers polling for a file that does not
// exist yet, and those checking for settings, rely on that.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

namespace {

// Runs f with a connection of its own to display; false when it cannot connect.
bool WithConnection(const std::string& display, const std::function<void(xcb_connection_t*)>& f) {
    // xcb_connect returns an object even when it fails, so the error has to be asked for, and the
    // object has to be released in both cases.
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    const bool ok = !xcb_connection_has_error(c);
    if (ok) f(c);
    xcb_disconnect(c);
    return ok;
}

// WM_CLASS: the instance and the class name.
std::pair<std::string, std::string> WmClass(xcb_connection_t* c, xcb_window_t w) {
    // The length 64 counts 4-byte units, so up to 256 bytes are fetched. A window that has
    // vanished gives no reply and ends up with two empty names.
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr);
    std::pair<std::string, std::string> names;
    if (r) {
        const char* v = static_cast<const char*>(xcb_get_property_value(r));
        const auto n = static_cast<std::size_t>(xcb_get_property_value_length(r));
        names.first.assign(v, strnlen(v, n));
        // The property holds two strings, each followed by a zero byte. For "panel" and "trayer" n
        // is 13: the first has 5 characters, 5 + 1 < 13, and the second starts at offset 6 with at
        // most 13 - 5 - 1 = 7 bytes to search. The limits keep strnlen inside the reply if a zero
        // is missing.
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
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
    // A window may be destroyed while the tree is being walked; its branch is then skipped.
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int n = xcb_query_tree_children_length(tree);
    for (int i = 0; i < n; ++i) {
        into.push_back(children[i]);
        Descendants(c, children[i], into);
    }
    // Freed only after the loop, because children points into this reply.
    std::free(tree);
}

}  // namespace

WindowId XServer::TrayIconWindow() const {
    WindowId icon = 0;
    WithConnection(m_display, [&](xcb_connection_t* c) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        std::vector<xcb_window_t> all;
        Descendants(c, root, all);
        // Looks for the panel first and then for the program's window inside it. Once icon is set,
        // the remaining windows are passed over. The result stays 0 when there is no panel, no
        // icon, or no connection.
        for (xcb_window_t w : all) {
            // trayer's panel, wherever the window manager put it (openbox takes it into its dock).
            if (icon || WmClass(c, w) != std::pair<std::string, std::string>("panel", "trayer"))
                continue;
            std::vector<xcb_window_t> inside;
            Descendants(c, w, inside);
            for (xcb_window_t i : inside) {
                // The class is compared first because it costs one request, while IsViewable
                // starts a process.
                if (ClassInstance(c, i) == "tintpost" && IsViewable(i)) {
                    icon = i;
                    break;
                }
            }
        }
    });
    return icon;
}

// Parses lines of the form KEY=VALUE: "WIDTH=300" stores 300 under "WIDTH". A missing key reads as
// 0, so a failed command gives an empty rectangle at the origin.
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

// In X a window is viewable only if it and all its ancestors are mapped, so one inside an unmapped
// frame gives false here.
bool XServer::IsViewable(WindowId window) const {
    return RunClient({"xwininfo", "-id", WindowArg(window)}).out.find("IsViewable") !=
           std::string::npos;
}

// Reads the state the window manager keeps on the window. The result is empty when the property is
// absent, as on a window that was never managed, or when the window is gone.
std::string XServer::WmState(WindowId window) const {
    const std::string out = RunClient({"xprop", "-id", WindowArg(window), "WM_STATE"}).out;
    for (const char* state : {"Normal", "Iconic", "Withdrawn"}) {
        if (out.find(std::string("window state: ") + state) != std::string::npos) return state;
    }
    return {};
}

bool XServer::NetWmHidden(WindowId window) const {
    return RunClient({"xprop", "-id", WindowArg(window), "_NET_WM_STATE"})
               .out.find("_NET_WM_STATE_HIDDEN") != std::string::npos;
}

std::vector<WindowId> XServer::MenuWindows() const {
    std::vector<WindowId> candidates;
    WithConnection(m_display, [&](xcb_connection_t* c) {
        // Only direct children of the root are examined: a window that no window manager reparents
        // stays at that level. The tree lists them from bottom to top, so the last entry of the
        // result is the topmost.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
        if (!tree) return;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            // The reply is null if the window vanished after the tree was read, hence the check
            // before its fields are used.
            xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(
                c, xcb_get_window_attributes(c, children[i]), nullptr);
            // Qt's popups are override-redirect: no window manager frames them.
            if (a && a->override_redirect && a->map_state == XCB_MAP_STATE_VIEWABLE &&
                ClassInstance(c, children[i]) == "tintpost") {
                candidates.push_back(children[i]);
            }
            std::free(a);
        }
        std::free(tree);
    });
    return candidates;
}

bool XServer::SetClipboard(std::string_view bytes, const std::string& mime) {
    // Stops only an xclip that an earlier call started. A selection held by another program stays
    // in place until the new xclip takes it.
    StopClient(m_clipboardOwner);
    // -quiet keeps xclip in the foreground, so it stays ours to stop.
    std::vector<std::string> argv{"xclip", "-quiet", "-selection", "clipboard", "-i"};
    if (!mime.empty()) argv.insert(argv.end(), {"-t", mime});
    // Read before the new xclip starts, so that an owner already present, such as the program
    // under test, is not mistaken for it.
    const WindowId before = ClipboardOwner();
    ChildProcess& owner = StartClient(argv, "xclip", true);
    m_clipboardOwner = &owner;
    // Closing stdin is essential here, as xclip takes the selection only after end of file.
    if (!owner.WriteStdinAndClose(bytes)) return false;
    // xclip reads all of its input before it takes the selection, so a new owner means the new
    // content. Asking the server rather than xclip keeps this independent of whether xclip is
    // still busy with an earlier reader.
    return WaitUntil(
               [&] {
                   const WindowId now = ClipboardOwner();
                   // An xclip that exits ends the wait early, and the final Running check then
                   // reports failure.
                   return (now != 0 && now != before) || !owner.Running();
               },
               10s) &&
           owner.Running();
}

WindowId XServer::ActiveWindow() const {
    const RunResult r = RunClient({"xdotool", "getactivewindow"});
    return r.Ok() ? std::strtoul(r.out.c_str(), nullptr, 10) : 0;
}

WindowId XServer::ClipboardOwner() const {
    return SelectionOwner("CLIPBOARD");
}

// Returns 0 when the selection has no owner and also when the connection or a request fails. The
// atom is created if it does not exist yet, so an unknown name simply has no owner.
WindowId XServer::SelectionOwner(const std::string& name) const {
    xcb_connection_t* c = xcb_connect(m_display.c_str(), nullptr);
    WindowId owner = 0;
    if (!xcb_connection_has_error(c)) {
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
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
    // An empty optional means that the read failed or timed out, which callers can tell from a
    // clipboard that holds empty text.
    if (!r.Ok()) return std::nullopt;
    return std::move(r.out);
}

std::vector<std::string> XServer::ClipboardTargets() const {
    // TARGETS is the standard request for the list of formats an owner offers; xclip prints one
    // per line. A failed read gives an empty list, as if nothing were offered.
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
    // Motion and click share one xdotool run, so nothing else the harness starts can move the
    // pointer in between. The position is relative to the window; button 1 is the left one and 3
    // the right one.
    return RunClient({"xdotool", "mousemove", "--window", WindowArg(window), std::to_string(p.x()),
                      std::to_string(p.y()), "click", std::to_string(button)})
        .Ok();
}

bool XServer::Key(WindowId window, const std::string& keysym) const {
    // With --window xdotool sends the event straight to that window, whichever one has the focus.
    // KeysToFocus leaves the option out and so goes through the normal input path.
    return RunClient({"xdotool", "key", "--window", WindowArg(window), keysym}).Ok();
}

bool XServer::Type(WindowId window, const std::string& text) const {
    // The "--" ends the options, so that text beginning with a hyphen is typed rather than parsed.
    return RunClient({"xdotool", "type", "--window", WindowArg(window), "--", text}).Ok();
}

bool XServer::KeysToFocus(const std::vector<std::string>& keysyms) const {
    std::vector<std::string> argv{"xdotool", "key", "--delay", "20"};
    argv.insert(argv.end(), keysyms.begin(), keysyms.end());
    return RunClient(argv).Ok();
}

std::vector<WindowId> XServer::SearchWindows(const std::string& by,
                                             const std::string& pattern) const {
    // xdotool prints one decimal id per line and nothing when there is no match, so a failed
    // search ends as an empty list. The pattern is a regular expression: special characters have
    // to be escaped for a literal match.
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
    // Relies on the process id the client itself put on its window. 0 means that it is not known.
    return r.Ok() ? static_cast<pid_t>(std::strtol(r.out.c_str(), nullptr, 10)) : 0;
}

std::vector<WindowId> XServer::ShownWindows(const std::string& classPattern) const {
    return SearchWindows("--class", classPattern);
}

QImage XServer::Screenshot(WindowId window) const {
    // Window 0 stands for the whole screen. The image comes back on stdout, so no temporary file
    // is involved, and a failed capture gives a null image.
    const RunResult r =
        RunClient({"import", "-silent", "-window", window ? WindowArg(window) : "root", "png:-"});
    if (!r.Ok()) return {};
    QImage image = QImage::fromData(reinterpret_cast<const uchar*>(r.out.data()),
                                    static_cast<int>(r.out.size()), "PNG");
    // Brings every capture to one pixel format without alpha, so that colours compare alike
    // whatever kind of PNG was written.
    return image.convertToFormat(QImage::Format_RGB32);
}

std::string XServer::SaveScreenshot(const std::string& name) const {
    // Placed under the working directory rather than the temporary home, so that the pictures
    // outlive the session.
    const std::filesystem::path dir = std::filesystem::current_path() / "e2e-shots";
    std::filesystem::create_directories(dir);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // For a test named Picks and the name "menu" this is Picks-menu.png, and outside a test
    // e2e-menu.png. Saving again under the same name replaces the file.
    const std::filesystem::path p =
        dir / (std::string(info ? info->name() : "e2e") + "-" + name + ".png");
    Screenshot().save(QString::fromStdString(p.string()));
    return p.string();
}

WindowId XServer::WaitForWindow(const std::string& nameRegex,
                                std::chrono::milliseconds timeout) const {
    WindowId found = 0;
    WaitUntil(
        [&] {
            const std::vector<WindowId> shown = FindWindows(nameRegex);
            // The first match wins when several windows fit. found keeps the value of the last
            // poll, so a timeout returns 0.
            found = shown.empty() ? 0 : shown.front();
            return found != 0;
        },
        timeout, 50ms);
    return found;
}

bool XServer::WindowShown(const std::string& nameRegex) const {
    return !FindWindows(nameRegex).empty();
}

// ---------------------------------------------------------------------------------------------

namespace {

// The user sway and the native clients run as: nobody, who owns nothing the test needs.
constexpr uid_t kSessionUid = 65534;
constexpr gid_t kSessionGid = 65534;

}  // namespace

WaylandSession::WaylandSession() {
    // Brings the session up in an order that matters: configuration, handing the directory to the
    // session user, sway, reading the display names, and admitting root to XWayland. Switching to
    // another user requires the test to run as root.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tintpost-wayland-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_runtime = pattern;
    const std::filesystem::path ready = m_runtime / "ready";
    // The compositor's environment reaches its exec'd commands: once XWayland's display is
    // named, it says so, and a rename makes the line whole when the test reads it.
    std::ofstream(m_runtime / "config")
        << "xwayland enable\n"
        << "exec sh -c 'printf \"%s %s\\n\" \"$DISPLAY\" \"$WAYLAND_DISPLAY\" > "
        << (m_runtime / "ready.new").string() << " && mv " << (m_runtime / "ready.new").string()
        << " " << ready.string() << "'\n";
    // The test user wrote these files, but sway runs as another user and has to create its sockets
    // and the ready file in here.
    for (const auto& entry : std::filesystem::directory_iterator(m_runtime))
        chown(entry.path().c_str(), kSessionUid, kSessionGid);
    chown(m_runtime.c_str(), kSessionUid, kSessionGid);
    chmod(m_runtime.c_str(), 0700);

    Env env = NativeEnv();
    env.erase("WAYLAND_DISPLAY");
    // Lets sway run without hardware: outputs exist only in memory, missing input devices are no
    // error, and drawing is done in software.
    env["WLR_BACKENDS"] = "headless";
    env["WLR_LIBINPUT_NO_DEVICES"] = "1";
    env["WLR_RENDERER"] = "pixman";
    ChildProcess::Io io;
    // Opened by the test process before setpriv changes the user, and inherited by sway as its
    // stderr.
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
    // A line ":0 wayland-1" gives ":0" and "wayland-1". From here on NativeEnv includes both,
    // which the xhost call below needs. If sway died, both stay empty.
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
        // A constructor that throws gets no destructor call, so sway and the directory are cleaned
        // up here. The log is read first because it lies in that directory.
        const std::string log = ReadFile(m_runtime / "sway.log");
        m_sway.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_runtime, ec);
        throw std::runtime_error("sway with XWayland did not start: " + log);
    }
}

WaylandSession::~WaylandSession() {
    // The clipboard client goes before the compositor it is connected to, and the directory with
    // their sockets and logs goes last.
    m_copy.reset();
    m_sway.reset();
    std::error_code ec;
    std::filesystem::remove_all(m_runtime, ec);
}

std::string WaylandSession::WaylandSocket() const {
    return (m_runtime / m_waylandDisplay).string();
}

// setpriv replaces itself with the command, so the pid that ChildProcess watches and signals is
// the command's own. Clearing the groups drops the supplementary groups inherited from root.
std::vector<std::string> WaylandSession::AsUser(const std::vector<std::string>& argv) const {
    std::vector<std::string> all{"setpriv", "--reuid=" + std::to_string(kSessionUid),
                                 "--regid=" + std::to_string(kSessionGid), "--clear-groups"};
    all.insert(all.end(), argv.begin(), argv.end());
    return all;
}

Env WaylandSession::NativeEnv() const {
    const char* path = std::getenv("PATH");
    Env env{{"PATH", path ? path : "/usr/local/bin:/usr/bin:/bin"},
            {"HOME", m_runtime.string()},
            {"XDG_RUNTIME_DIR", m_runtime.string()},
            {"LANG", "C.UTF-8"}};
    // Both names are empty until the constructor has read them, so sway itself starts without
    // either variable.
    if (!m_waylandDisplay.empty()) env["WAYLAND_DISPLAY"] = m_waylandDisplay;
    if (!m_xDisplay.empty()) env["DISPLAY"] = m_xDisplay;
    return env;
}

RunResult WaylandSession::RunNative(const std::vector<std::string>& argv,
                                    std::chrono::milliseconds timeout) const {
    return RunCommand(AsUser(argv), NativeEnv(), {}, timeout);
}

bool WaylandSession::Copy(const std::string& text) {
    // Ends the previous wl-copy, so that its text cannot satisfy the check below.
    m_copy.reset();
    ChildProcess::Io io;
    io.stderrFile = m_runtime / "wl-copy.log";
    // --foreground keeps wl-copy as a direct child: it has to go on running to serve the text, and
    // m_copy can then stop it.
    m_copy = std::make_unique<ChildProcess>(AsUser({"wl-copy", "--foreground", "--", text}),
                                            NativeEnv(), io);
    // Succeeds only if reading back gives exactly the text and wl-copy is still there to serve it.
    // A failed Paste is an empty optional and equals no text.
    return WaitUntil([&] { return Paste() == text || !m_copy->Running(); }, 10s) &&
           m_copy->Running();
}

std::optional<std::string> WaylandSession::Paste() const {
    // wl-paste would otherwise add a newline of its own, and the comparison in Copy would fail.
    RunResult r = RunNative({"wl-paste", "--no-newline"}, 5s);
    if (!r.Ok()) return std::nullopt;
    return std::move(r.out);
}

// ---------------------------------------------------------------------------------------------

namespace {

// Used both in the .portal file and as the back-end's argument: the frontend contacts the name in
// the file, so the two have to agree.
constexpr const char* kBackendName = "org.freedesktop.impl.portal.desktop.tintposttest";
// Has to appear both in UseIn and in the frontend's XDG_CURRENT_DESKTOP, since that match is how
// the frontend picks this back-end.
constexpr const char* kTestDesktop = "tintposttest";

}  // namespace

// Needs a session bus already started on x, because both waits below ask that bus for a name. The
// back-end has its name before the frontend is started. Both processes belong to x and live until
// x stops its clients.
DesktopPortal::DesktopPortal(XServer& x) : m_dir(x.Home().Root() / "portal") {
    std::filesystem::create_directories(m_dir / "portals");
    // The frontend offers the screenshot portal only where one back-end also serves Access.
    std::ofstream(m_dir / "portals" / "tintposttest.portal")
        << "[portal]\nDBusName=" << kBackendName
        << "\nInterfaces=org.freedesktop.impl.portal.Screenshot;"
           "org.freedesktop.impl.portal.Access;\nUseIn="
        << kTestDesktop << "\n";
    // Written before the back-end starts, so that the answer file exists from the beginning.
    Answer("cancel");
    ChildProcess& backend = x.StartClient({TINTPOST_SCREENSHOT_BACKEND, kBackendName,
                                           (m_dir / "answer").string(), (m_dir / "calls").string()},
                                          "screenshot-backend");
    if (!WaitUntil([&] { return x.BusHasName(kBackendName) || !backend.Running(); }, 10s) ||
        !backend.Running()) {
        throw std::runtime_error("the screenshot back-end did not take its name");
    }
    // StartClient gives every client the same environment, so env adds the two variables for this
    // process alone.
    ChildProcess& frontend = x.StartClient(
        {"env", "XDG_DESKTOP_PORTAL_DIR=" + (m_dir / "portals").string(),
         std::string("XDG_CURRENT_DESKTOP=") + kTestDesktop, "/usr/libexec/xdg-desktop-portal"},
        "xdg-desktop-portal");
    if (!WaitUntil(
            [&] { return x.BusHasName("org.freedesktop.portal.Desktop") || !frontend.Running(); },
            10s) ||
        !frontend.Running()) {
        throw std::runtime_error("xdg-desktop-portal did not take its name");
    }
}

void DesktopPortal::Answer(const std::string& answer) {
    std::ofstream(m_dir / "answer.new") << answer << "\n";
    // A rename replaces the file in one step: the back-end reads either the old answer or the new
    // one, never a half-written line.
    std::filesystem::rename(m_dir / "answer.new", m_dir / "answer");
}

int DesktopPortal::PickColorCalls() const {
    std::stringstream lines(ReadFile(m_dir / "calls"));
    std::string line;
    int calls = 0;
    // Each matching line adds 1. A file that does not exist yet reads as empty and counts as 0
    // calls.
    while (std::getline(lines, line))
        calls += line == "org.freedesktop.impl.portal.Screenshot.PickColor";
    return calls;
}

// ---------------------------------------------------------------------------------------------

MapRecorder::MapRecorder(const XServer& x)
    : m_connection(xcb_connect(x.Display().c_str(), nullptr)) {
    // Event selections belong to a connection, so this one stays open for the recorder's whole
    // life. Selecting on the root reports windows mapped as its direct children, not those mapped
    // deeper inside a frame.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, root, XCB_CW_EVENT_MASK, &mask);
    // A round trip: the selection is in place before anything the test starts next.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

MapRecorder::~MapRecorder() {
    xcb_disconnect(m_connection);
}

// Starts with a round trip: the server sends events before any later reply, so every map up to
// this moment is queued locally when the loop drains it. m_mapped keeps what earlier calls
// drained, so windows may be asked about in any order and repeatedly.
bool MapRecorder::SawMapped(WindowId window) {
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    while (xcb_generic_event_t* ev = xcb_poll_for_event(m_connection)) {
        // The top bit marks events sent by another client. Masking it makes 0x93 and 0x13 both
        // count as MapNotify, which is 19.
        if ((ev->response_type & 0x7F) == XCB_MAP_NOTIFY)
            m_mapped.push_back(reinterpret_cast<xcb_map_notify_event_t*>(ev)->window);
        std::free(ev);
    }
    return std::find(m_mapped.begin(), m_mapped.end(), window) != m_mapped.end();
}

// ---------------------------------------------------------------------------------------------

Program::Program(XServer& x, std::vector<std::string> args, Env extraEnv)
    : Program(x, ProgramStart{.args = std::move(args), .env = std::move(extraEnv)}) {}

Program::Program(XServer& x, ProgramStart start) : m_x(x) {
    std::vector<std::string>& args = start.args;
    // Unless the test wants a first start, the settings get Minimize=0 before the program can read
    // them. An entry the test wrote itself is kept, and other lines are preserved because the file
    // is appended to.
    if (!start.firstStart) {
        const std::filesystem::path dir = x.Home().ConfigHome() / "Tintpost";
        std::filesystem::create_directories(dir);
        if (ReadFile(dir / "settings").find("Minimize=") == std::string::npos)
            std::ofstream(dir / "settings", std::ios::app) << "Minimize=0\n";
    }
    Env env = x.ClientEnv();
    env["QT_QPA_PLATFORM"] = "xcb";
    // Applied last, so that a test can override anything set before, including the Qt platform.
    for (auto& [k, v] : start.env) env[k] = v;
    // Both insertions go to the front, so the launcher ends up first: launcher {"L", "-f"} and
    // args {"a"} give L -f, the program, a.
    args.insert(args.begin(),
                start.executable.empty() ? std::string(TINTPOST_BIN) : start.executable.string());
    args.insert(args.begin(), start.launcher.begin(), start.launcher.end());
    ChildProcess::Io io;
    // Each start its own logs: a test may start the program more than once.
    m_log = x.NewLogPath("tintpost");
    io.stdoutFile = x.NewLogPath("tintpost-stdout");
    io.stderrFile = m_log;
    m_process = std::make_unique<ChildProcess>(args, env, io);
}

Program::~Program() {
    m_process.reset();
}

// Sets m_window, on which Geometry, ClickControl and WaitForFloatingWindow depend, so it has to
// succeed before they are used. With mapped false, a main window that exists but is not shown is
// accepted too.
bool Program::WaitForMainWindow(std::chrono::milliseconds timeout, bool mapped) {
    // Polled rather than `search --sync`, so that a program that dies at start fails at once.
    std::vector<std::string> search{"xdotool", "search", "--name", "^Tintpost Ver 1\\.0$"};
    // Index 2 lies just behind "search", so the option comes before --name and its pattern.
    if (mapped) search.insert(search.begin() + 2, "--onlyvisible");
    WaitUntil(
        [&] {
            // Returning true only ends the wait; the Running check after it turns a dead program
            // into false.
            if (!Running()) return true;
            const RunResult r = m_x.RunClient(search);
            if (!r.Ok()) return false;
            // Reads the first id when several lines are printed.
            m_window = std::strtoul(r.out.c_str(), nullptr, 10);
            return m_window != 0;
        },
        timeout, 50ms);
    return m_window != 0 && Running();
}

QRect Program::Geometry() const {
    return m_x.WindowGeometry(m_window);
}

QRect Program::ControlRect(int id) const {
    return e2e::ControlRect(id);
}

bool Program::ClickControl(int id) const {
    // The position is computed from the dialog template and not measured on screen, so a layout
    // that differs from the template makes the click miss.
    return m_x.Click(m_window, ControlRect(id).center());
}

WindowId Program::WaitForFloatingWindow(std::chrono::milliseconds timeout) const {
    WindowId floating = 0;
    WaitUntil(
        [&] {
            for (WindowId id : m_x.ShownWindows("tintpost")) {
                // Any shown window of the program other than the main one counts, and the last one
                // listed wins. While m_window is still 0, the main window itself would be taken.
                if (id != m_window) floating = id;
            }
            return floating != 0;
        },
        timeout);
    return floating;
}

std::string Program::Stderr() const {
    // Holds what has been written so far while the program runs, and stays readable after it ends
    // for as long as the X session's home exists.
    return ReadFile(m_log);
}

// ---------------------------------------------------------------------------------------------

namespace {

DialogBaseUnits MainBaseUnits() {
    static const DialogBaseUnits base = [] {
        // Font metrics need a Qt application, so it has to exist before the units are computed.
        // The static keeps the result for all later calls.
        EnsureApplication();
        return BaseUnitsForFont(DialogFont(res::MainDialogTemplate()));
    }();
    return base;
}

// Where control id of tmpl lies, in pixels of a dialog in the font of that template.
QRect TemplateControlRect(const DialogTemplate& tmpl, int id) {
    MainBaseUnits();  // for the application it makes
    // Dialog units scale with the font, so they are computed from the template's own font rather
    // than taken from the main dialog.
    const DialogBaseUnits base = BaseUnitsForFont(DialogFont(tmpl));
    for (const ControlTemplate& c : tmpl.controls) {
        if (c.id == id) return DialogUnitsToPixels(QRect(c.x, c.y, c.cx, c.cy), base);
    }
    // An id the template does not contain gives a null rectangle.
    return {};
}

}  // namespace

void EnsureApplication() {
    // An application made elsewhere is used as it is, since Qt allows only one per process.
    if (QGuiApplication::instance()) return;
    // Kept for the life of the test process; the offscreen platform needs no display.
    static int argc = 3;
    // Static because QGuiApplication keeps referring to argc and argv for as long as it lives.
    static char arg0[] = "e2e", arg1[] = "-platform", arg2[] = "offscreen";
    static char* argv[] = {arg0, arg1, arg2, nullptr};
    new QGuiApplication(argc, argv);
}

QRect ControlRect(int id) {
    return TemplateControlRect(res::MainDialogTemplate(), id);
}

QSize MainWindowSize() {
    const DialogTemplate& t = res::MainDialogTemplate();
    return DialogUnitsToPixels(QSize(t.cx, t.cy), MainBaseUnits());
}

// The floating window draws its frame around the template's client area.
constexpr int kPickerBorder = res::kPickerDialogFrame + res::kPickerClientEdge;

// Template coordinates start at the client area, while clicks and screenshots use the window's
// corner. A control at (10, 20) therefore moves right and down by the border's width.
QRect PickerControlRect(int id) {
    return TemplateControlRect(res::PickerDialogTemplate(), id)
        .translated(kPickerBorder, kPickerBorder);
}

QSize PickerWindowSize() {
    MainBaseUnits();
    const DialogTemplate& t = res::PickerDialogTemplate();
    // The border is counted twice in each direction, once for each side.
    return DialogUnitsToPixels(QSize(t.cx, t.cy), BaseUnitsForFont(DialogFont(t))) +
           QSize(2 * kPickerBorder, 2 * kPickerBorder);
}

QRect AboutControlRect(int id) {
    return TemplateControlRect(res::AboutDialogTemplate(), id);
}

QColor ColourAt(const QImage& image, const QRect& r) {
    // Samples one pixel. For an even size the centre rounds towards the top left: a rectangle at
    // 10 with width 4 covers 10 to 13 and is read at 11.
    const QPoint c = r.center();
    // A point outside the image, or a null image from a failed screenshot, gives an invalid colour
    // that differs from every real one.
    if (!image.valid(c)) return {};
    return image.pixelColor(c);
}

}  // namespace e2e
