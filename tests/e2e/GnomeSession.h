#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/ChildProcess.h"
#include "e2e/Helpers.h"

namespace e2e {

// A real GNOME Shell, headless: its own Wayland compositor on a virtual monitor, with its
// XWayland, on a system bus and a session bus of the session's own. GNOME Shell 43 runs as
// root, but only once a system bus exists; a private dbus-daemon with a configuration of its
// own serves as one. Its XWayland is told to admit root, so that the test and the program it
// starts connect as X11 clients without the shell's authority file.
class GnomeSession {
public:
    // With appIndicator, GNOME's AppIndicator extension is enabled before the shell starts: it
    // hosts StatusNotifierItems (and XEmbed icons). Throws when the shell or its XWayland does
    // not come up, with the shell's log.
    explicit GnomeSession(bool appIndicator);
    ~GnomeSession();
    GnomeSession(const GnomeSession&) = delete;
    GnomeSession& operator=(const GnomeSession&) = delete;

    // Whether GNOME Shell is installed at all.
    static bool Installed();

    const std::string& XDisplay() const { return m_xDisplay; }
    const std::string& BusAddress() const { return m_busAddress; }
    // What the shell has logged so far.
    std::string Log() const;
    // A native Wayland client of the shell's, started with the session's environment; its
    // output goes to the file given. Stopped with the session at the latest.
    ChildProcess& StartNative(const std::vector<std::string>& argv,
                              const std::filesystem::path& output);
    // Keys, pointer moves and clicks through the shell's RemoteDesktop interface, the only
    // input a headless shell has (tools/remote_input.py's commands: "key Escape", "move X Y",
    // "click 1").
    RunResult Input(const std::vector<std::string>& commands) const;

    // The same input through one RemoteDesktop session kept for as long as this lives, so that
    // the shell's devices (and its top bar, which shows a sharing indicator while a session
    // lives) stay the same from one step to the next.
    class InputSession {
    public:
        explicit InputSession(const GnomeSession& shell);
        // Runs the commands and gives the tool's answer ("ok", "ok new session" when the shell
        // had ended the one before, "error ..."), or nothing when it gave none in time.
        std::optional<std::string> Send(const std::vector<std::string>& commands);

    private:
        std::filesystem::path m_output;
        std::unique_ptr<ChildProcess> m_tool;
        std::size_t m_answers = 0;
    };

    // Leaves the overview a fresh session opens in (through the shell's own property, which
    // needs no input device) and waits until the shell says it has.
    bool LeaveOverview() const;

private:
    Env SessionEnv() const;
    Env NativeEnv() const;
    void Fail(const std::string& why);

    std::filesystem::path m_root;
    std::unique_ptr<ChildProcess> m_systemBus;
    std::unique_ptr<ChildProcess> m_sessionBus;
    std::unique_ptr<ChildProcess> m_shell;
    std::vector<std::unique_ptr<ChildProcess>> m_native;
    std::string m_busAddress;
    std::string m_xDisplay;
};

}  // namespace e2e
