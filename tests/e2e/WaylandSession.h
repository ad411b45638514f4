#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/ChildProcess.h"
#include "e2e/Helpers.h"

namespace e2e {

// A real Wayland compositor, headless: sway with XWayland, its X display and its Wayland socket.
// sway refuses to run as root, so it runs as an unprivileged user with a runtime folder of that
// user's; its XWayland is told to admit root too, so that the test and the program it starts
// connect as X11 clients. Native Wayland clients (wl-copy, wl-paste) run as the same user.
class WaylandSession {
public:
    // Throws when sway or its XWayland does not come up.
    WaylandSession();
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    const std::string& XDisplay() const { return m_xDisplay; }
    // The compositor's socket as a full path, for the program's WAYLAND_DISPLAY.
    std::string WaylandSocket() const;

    // A native client, run as the compositor's user on its Wayland display.
    RunResult RunNative(const std::vector<std::string>& argv,
                        std::chrono::milliseconds timeout = 10s) const;
    // Puts text on the Wayland clipboard with wl-copy, which serves it until the next call or
    // the session's end; true once wl-paste reads it back.
    bool Copy(const std::string& text);
    // The Wayland clipboard's text (wl-paste), or nothing when it holds none.
    std::optional<std::string> Paste() const;

private:
    std::vector<std::string> AsUser(const std::vector<std::string>& argv) const;
    Env NativeEnv() const;

    std::filesystem::path m_runtime;
    std::unique_ptr<ChildProcess> m_sway;
    std::unique_ptr<ChildProcess> m_copy;
    std::string m_xDisplay;
    std::string m_waylandDisplay;
};

}  // namespace e2e
