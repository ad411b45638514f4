#pragma once

#include <sys/types.h>

#include <QImage>
#include <QRect>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/ChildProcess.h"
#include "e2e/Helpers.h"
#include "e2e/XServer.h"

namespace e2e {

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

}  // namespace e2e
