#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/Helpers.h"

namespace e2e {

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
    // The same, leaving stdin open for more.
    bool WriteStdin(std::string_view data, std::chrono::milliseconds timeout = 30s);
    bool Running();
    // The exit code, or 128 + signal number; empty while it is still running after the timeout.
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    // Polls ready as WaitUntil does, but gives up as soon as the child ends: true when ready
    // held and the child still runs.
    bool WaitUntilReady(const std::function<bool()>& ready, std::chrono::milliseconds timeout);
    // SIGTERM to the group, SIGKILL after a grace period; reaps the child.
    void Stop();
    // SIGKILL to the group at once, as a crash would end it; Stop or the destructor reaps it.
    void Kill();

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

}  // namespace e2e
