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

// The headless compositors the Wayland tests run in, both with XWayland.
enum class Compositor { Sway, KWin };
const char* CompositorName(Compositor compositor);

// A real Wayland compositor, headless, with XWayland: its X display and its Wayland socket.
// sway refuses to run as root, so it runs as an unprivileged user with a runtime folder of that
// user's, and its XWayland is told to admit root too, so that the test and the program it starts
// connect as X11 clients. KWin runs as root, from a plain copy of its binary: a sandbox refuses
// the file capability its package gives it. Native Wayland clients (wl-copy, wl-paste, wev) run
// as the compositor's user.
class WaylandSession {
public:
    // Throws when the compositor or its XWayland does not come up.
    explicit WaylandSession(Compositor compositor = Compositor::Sway);
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    // Whether the compositor is installed.
    static bool Installed(Compositor compositor);

    const std::string& XDisplay() const { return m_xDisplay; }
    // The compositor's socket as a full path, for the program's WAYLAND_DISPLAY.
    std::string WaylandSocket() const;

    // A native client, run as the compositor's user on its Wayland display.
    RunResult RunNative(const std::vector<std::string>& argv,
                        std::chrono::milliseconds timeout = 10s) const;
    // The same, left running until the session ends; its output goes to a log of its own.
    ChildProcess& StartNative(const std::vector<std::string>& argv, const std::string& name);
    // Puts text on the Wayland clipboard with wl-copy, which serves it until the next call or
    // the session's end; true once wl-paste reads it back.
    bool Copy(const std::string& text);
    // The Wayland clipboard's text (wl-paste), or nothing when it holds none or its owner does not
    // finish in time.
    std::optional<std::string> Paste(std::chrono::milliseconds timeout = 5s) const;

    // A native window (wev's) that takes the focus; true once it has it.
    bool StartFocusHolder();
    // Whether that window has the focus, as the compositor last told it.
    bool HolderHasFocus() const;
    // Whether the test can move the focus itself (sway's IPC); KWin offers nothing as plain.
    bool CanMoveFocus() const { return m_compositor == Compositor::Sway; }
    // Gives the focus to an X11 window, or back to the holder's (0); true once it is there.
    bool MoveFocus(WindowId x11Window);

private:
    void StartSway();
    void StartKWin();
    std::vector<std::string> AsUser(const std::vector<std::string>& argv) const;
    Env NativeEnv() const;

    Compositor m_compositor;
    std::filesystem::path m_runtime;
    std::unique_ptr<ChildProcess> m_server;
    std::vector<std::unique_ptr<ChildProcess>> m_natives;
    std::unique_ptr<ChildProcess> m_copy;
    ChildProcess* m_holder = nullptr;
    std::string m_xDisplay;
    std::string m_waylandDisplay;
    std::string m_swaySocket;
};

}  // namespace e2e
