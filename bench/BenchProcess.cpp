/*
 * Runs the benchmarks' child processes and does the arithmetic on their figures. StartXvfb goes
 * through Spawn, then blocks on a pipe until the server writes its display number there; the pid
 * it returns stays the caller's to hand to Stop, which also reaps it. Nothing is kept between
 * calls, so the pid is the only link between starting, measuring and stopping.
 */
#include "BenchProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

namespace bench {

std::vector<std::string> EnvironmentWithout(std::initializer_list<std::string_view> prefixes) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view s = *e;
        if (std::none_of(prefixes.begin(), prefixes.end(),
                         [s](std::string_view p) { return s.starts_with(p); }))
            env.emplace_back(s);
    }
    return env;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            int closeFd) {
    // These arrays only point into the strings of argv and env, so both must stay unchanged until
    // posix_spawnp returns; each ends in the null pointer that exec expects.
    std::vector<char*> a, e;
    for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    for (const auto& s : env) e.push_back(const_cast<char*>(s.c_str()));
    e.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (closeFd >= 0) posix_spawn_file_actions_addclose(&actions, closeFd);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, a[0], &actions, nullptr, a.data(), e.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

std::optional<SXvfb> StartXvfb(const std::vector<std::string>& env) {
    int ready[2];
    if (pipe(ready) != 0) return std::nullopt;
    // The write end is passed by number: pipe sets no close-on-exec flag, so the child inherits it
    // under the same descriptor.
    const std::vector<std::string> argv{"Xvfb",         "-displayfd", std::to_string(ready[1]),
                                        "-noreset",     "-screen",    "0",
                                        "1280x1024x24", "-dpi",       "96",
                                        "-nolisten",    "tcp"};
    const pid_t pid = Spawn(argv, env, ready[0]);
    // With our copy of the write end closed, a server that exits without writing gives read an end
    // of file (0); were it open, read would wait forever.
    close(ready[1]);
    char buf[32] = {};
    const ssize_t n = pid > 0 ? read(ready[0], buf, sizeof buf - 1) : -1;
    close(ready[0]);
    if (n <= 0) {
        if (pid > 0) Stop(pid);
        return std::nullopt;
    }
    // Cuts at the newline, so "99\n" gives ":99"; buf is zeroed and read one byte short, which
    // keeps it terminated.
    return SXvfb{pid, ":" + std::string(buf, std::strcspn(buf, "\n"))};
}

void Stop(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        // Reaps as well as tests, so pid must be a child of this process.
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

double RssMb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The kernel gives this in kB after the six characters of the label: 20480 kB becomes 20.
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    }
    return 0;
}

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // q must lie in 0 to 1. For 1, 2, 4, 8 and q = 0.5, at is 1.5, so the result is halfway from 2
    // to 4: 3. At q = 1 the clamp on above keeps it on the last element.
    const double at = q * static_cast<double>(v.size() - 1);
    const auto below = static_cast<std::size_t>(at);
    const std::size_t above = std::min(below + 1, v.size() - 1);
    return v[below] + (v[above] - v[below]) * (at - static_cast<double>(below));
}

double Median(const std::vector<double>& v) {
    return Quantile(v, 0.5);
}

}  // namespace bench
