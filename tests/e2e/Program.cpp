/*
 * Launches the program under test as a child process on the test's X server and drives its windows
 * from outside through that server. The constructor has the settings file, environment and command
 * line ready before it spawns the child. WaitForMainWindow then stores the window id that
 * Geometry, ClickControl and WaitForFloatingWindow work from, so it has to succeed before they are
 * called.
 */
#include "e2e/Program.h"

#include <cstdlib>
#include <fstream>

#include "e2e/DialogLayout.h"

namespace e2e {

Program::Program(XServer& x, std::vector<std::string> args, Env extraEnv)
    : Program(x, ProgramStart{.args = std::move(args), .env = std::move(extraEnv)}) {}

Program::Program(XServer& x, ProgramStart start) : m_x(x) {
    std::vector<std::string>& args = start.args;
    if (!start.firstStart) {
        const std::filesystem::path dir = x.Home().ConfigHome() / "Tintpost";
        std::filesystem::create_directories(dir);
        // Appending keeps the settings a test wrote beforehand, and a Minimize= entry among them
        // wins over this default.
        if (ReadFile(dir / "settings").find("Minimize=") == std::string::npos)
            std::ofstream(dir / "settings", std::ios::app) << "Minimize=0\n";
    }
    Env env = x.ClientEnv();
    env["QT_QPA_PLATFORM"] = "xcb";
    // Applied last, so a test can override even the platform set above.
    for (auto& [k, v] : start.env) env[k] = v;
    args.insert(args.begin(),
                start.executable.empty() ? std::string(TINTPOST_BIN) : start.executable.string());
    // The launcher goes in front of the executable: {"nohup"} gives nohup, program, arguments.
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

bool Program::WaitForMainWindow(std::chrono::milliseconds timeout, bool mapped) {
    // Polled rather than `search --sync`, so that a program that dies at start fails at once.
    std::vector<std::string> search{"xdotool", "search", "--name", "^Tintpost Ver 1\\.0$"};
    if (mapped) search.insert(search.begin() + 2, "--onlyvisible");
    WaitUntil(
        [&] {
            // A dead program ends the polling too; the return below checks Running() again and so
            // reports false.
            if (!Running()) return true;
            const RunResult r = m_x.RunClient(search);
            if (!r.Ok()) return false;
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
    return m_x.Click(m_window, ControlRect(id).center());
}

WindowId Program::WaitForFloatingWindow(std::chrono::milliseconds timeout) const {
    WindowId floating = 0;
    WaitUntil(
        [&] {
            for (WindowId id : m_x.ShownWindows("tintpost")) {
                // While m_window is still 0, the main window itself would pass for the floating
                // one.
                if (id != m_window) floating = id;
            }
            return floating != 0;
        },
        timeout);
    return floating;
}

std::string Program::Stderr() const {
    return ReadFile(m_log);
}

}  // namespace e2e
