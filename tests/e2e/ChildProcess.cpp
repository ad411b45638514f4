/*
 * Starts programs with fork and execve, each leading a process group of its own, and ends them by
 * signalling that whole group. The constructor and RunCommand both set up descriptors, hand them
 * to Spawn and close their own copies of the child's ends. A ChildProcess then lives on: Wait
 * polls waitpid and keeps the decoded status in m_status, which Running, WaitUntilReady and Stop
 * build on. RunCommand instead pumps three pipes from one poll loop until they close or the
 * deadline passes, then reaps the child itself.
 */
#include "e2e/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

std::string FindExecutable(const std::string& name) {
    // A name with a slash is taken as a path, as a shell does; other names are tried in each
    // directory of the search path, where an empty entry means the working directory.
    if (name.find('/') != std::string::npos) return name;
    std::stringstream dirs(SearchPath());
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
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
    // Pointers are taken only once envStrings is complete: a later push_back could move the
    // strings and leave them dangling.
    for (auto& e : envStrings) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    const pid_t parent = getpid();

    const pid_t pid = fork();
    if (pid != 0) return pid;
    // The child.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died between fork and prctl, its death signal will never come; a changed
    // parent pid shows that, so the child leaves by itself.
    if (getppid() != parent) _exit(127);
    for (int i = 0; i < 3; ++i) {
        if (dup2(fds[i], i) < 0) _exit(127);
    }
    // Descriptor flags belong to each process after fork, so clearing close-on-exec here leaves
    // the parent's copy as it was.
    if (passFd >= 0) fcntl(passFd, F_SETFD, 0);
    // The test process ignores SIGPIPE; its children must not inherit that.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &dfl, nullptr);
    // The signal mask survives execve, so a signal blocked in the forking thread would stay
    // blocked in the program, SIGTERM from Stop included.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(exe.c_str(), cargv.data(), cenv.data());
    _exit(127);
}

void IgnoreSigpipe() {
    // The static's initialiser runs once per process. With SIGPIPE ignored, writing to a child
    // that has gone gives EPIPE instead of ending the test.
    static const bool done = [] {
        signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)done;
}

int DecodeStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // As shells report it: exit(3) gives 3, while death by SIGKILL (9) gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

void KillGroup(pid_t pid, int sig) {
    // The guard matters because kill(0) would signal the test's own group, and a pid of -1 would
    // turn into process 1.
    if (pid > 0) kill(-pid, sig);
}

}  // namespace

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
    // Once the parent drops its read end of the stdin pipe, a write fails as soon as no child
    // holds that end any more.
    for (int fd : fds) close(fd);
    if (io.pipeStdin) m_stdin = in[1];
    if (m_pid < 0) throw std::runtime_error("cannot start " + argv.at(0));
}

ChildProcess::~ChildProcess() {
    Stop();
}

bool ChildProcess::WriteStdinAndClose(std::string_view data, std::chrono::milliseconds timeout) {
    const bool ok = WriteStdin(data, timeout);
    // Closed even after a failed write, so that a child still reading sees the end of its input.
    if (m_stdin >= 0) close(m_stdin);
    m_stdin = -1;
    return ok;
}

bool ChildProcess::WriteStdin(std::string_view data, std::chrono::milliseconds timeout) {
    // Without an open pipe, only empty data counts as written.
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
    return ok;
}

bool ChildProcess::Running() {
    return !Wait(0ms).has_value();
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    // A child can be reaped just once, so later calls must answer from the kept status.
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
        // Checked after waitpid, so a zero timeout still looks once; Running relies on that.
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(5ms);
    }
}

bool ChildProcess::WaitUntilReady(const std::function<bool()>& ready,
                                  std::chrono::milliseconds timeout) {
    // The wait ends on either event, so Running is asked again to tell a ready child from one that
    // ended.
    return WaitUntil([&] { return !Running() || ready(); }, timeout) && Running();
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
    // Makes a second Stop, such as the destructor's, do nothing, while Wait still returns the kept
    // status.
    m_pid = -1;
}

void ChildProcess::Kill() {
    KillGroup(m_pid, SIGKILL);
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
    // Had the parent kept the write ends of the output pipes, its reads would never reach end of
    // file.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // A blocking write of a large input could hang both sides, with the child stuck on a full
    // output pipe that nobody drains.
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
            // Hang-ups and errors count as well as data: the read or write below then reports the
            // end. After an interrupted poll revents is still zero, and every entry is skipped.
            if (!q.revents) continue;
            if (q.fd == inFd) {
                const ssize_t n = write(inFd, input.data(), input.size());
                if (n > 0) input.remove_prefix(static_cast<std::size_t>(n));
                // A child that stops reading early just loses the rest of its input; its output is
                // still collected.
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
        // After the SIGKILL a blocking wait is fine; before it, WNOHANG keeps the deadline in
        // force.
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
    // Ends background processes the command left in its group.
    KillGroup(pid, SIGKILL);
    return result;
}

}  // namespace e2e
