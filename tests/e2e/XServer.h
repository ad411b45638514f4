#pragma once

#include <sys/types.h>

#include <QImage>
#include <QRect>
#include <QSize>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/ChildProcess.h"
#include "e2e/Helpers.h"
#include "e2e/TempHome.h"

namespace e2e {

// Xvfb on a free display number (the server picks one and tells us through -displayfd), with
// -noreset so that selections and the root window survive clients coming and going.
class XServer {
public:
    // A screen of that size, in pixels.
    explicit XServer(QSize screen = {1280, 1024});
    // An X server that runs already, such as a Wayland session's XWayland: nothing is started
    // but the clients.
    explicit XServer(std::string display);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& Display() const { return m_display; }
    const TempHome& Home() const { return m_home; }
    // The whole environment of a client of this server: PATH, the fresh folders, DISPLAY,
    // LANG, and the test's session bus or else an address that leads nowhere, so that no
    // client autolaunches a bus that would outlive the test. Sanitizer options are passed through.
    Env ClientEnv() const;
    // A log file in the test's own folder.
    std::filesystem::path LogPath(const std::string& name) const;
    // A log file of that name that no other client of this server writes.
    std::filesystem::path NewLogPath(const std::string& name);

    // A client that keeps running until Stop or the server goes; its stdout and stderr go to
    // LogPath(name).
    ChildProcess& StartClient(const std::vector<std::string>& argv, const std::string& name,
                              bool pipeStdin = false);
    RunResult RunClient(const std::vector<std::string>& argv, std::string_view input = {},
                        std::chrono::milliseconds timeout = 10s) const;

    // openbox; waits until it has announced itself on the root window.
    bool StartWindowManager();
    // trayer as the XEmbed tray host; waits until its panel is mapped. Stopping it kills it, as
    // a crashing panel goes.
    bool StartTrayHost();
    void StopTrayHost();
    // The window of class instance "tintpost" that a tray host holds as its icon, or 0.
    WindowId TrayIconWindow() const;
    // A session bus of the test's own, for what prefers the bus when there is one (the tray);
    // clients started afterwards get its address. Run here rather than by dbus-run-session,
    // whose daemon leaves the process group and would outlive a killed test.
    bool StartSessionBus();
    // A session bus that runs already, a desktop's own: clients started afterwards get it.
    void UseSessionBus(std::string address) { m_busAddress = std::move(address); }
    // Whether a name has an owner on the test's session bus.
    bool BusHasName(const std::string& name) const;
    // The accessibility bus that screen readers read programs through, behind the session bus
    // (started first when there is none); waits until the session bus can tell its address.
    // Programs that should join it need QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.
    bool StartAccessibilityBus();

    // Replaces the CLIPBOARD selection by bytes offered as mime type (text when empty) and
    // waits until the new owner holds it. The xclip that serves it is stopped by the next call.
    bool SetClipboard(std::string_view bytes, const std::string& mime = {});
    // The clipboard's text, or nothing if no owner answers in time.
    std::optional<std::string> ReadClipboard(std::chrono::milliseconds timeout = 5s) const;
    std::vector<std::string> ClipboardTargets() const;
    // The window that owns CLIPBOARD (or the selection name), or 0.
    WindowId ClipboardOwner() const;
    // The window the window manager names as active, or 0.
    WindowId ActiveWindow() const;
    WindowId SelectionOwner(const std::string& name) const;

    // Pointer and keys, through XTEST.
    bool MoveTo(WindowId window, QPoint p) const;
    bool Click(WindowId window, QPoint p, int button = 1) const;
    // Sent to the window itself (xdotool key --window), so it needs no focus.
    bool Key(WindowId window, const std::string& keysym) const;
    bool Type(WindowId window, const std::string& text) const;
    // Keys through XTEST, to whatever window has the keyboard focus.
    bool KeysToFocus(const std::vector<std::string>& keysyms) const;

    // The visible windows whose name matches the regular expression, and a window's process
    // (from _NET_WM_PID), 0 when it has none.
    std::vector<WindowId> FindWindows(const std::string& nameRegex) const;
    // The visible windows that xdotool finds by one of its search options ("--name", "--class").
    std::vector<WindowId> SearchWindows(const std::string& by, const std::string& pattern) const;
    pid_t WindowPid(WindowId window) const;

    // A window's place on the screen and its size.
    QRect WindowGeometry(WindowId window) const;
    // Whether the window is mapped and all its ancestors are (xwininfo's IsViewable).
    bool IsViewable(WindowId window) const;
    // The window manager's view of a top-level window: "Normal", "Iconic", or empty when it has
    // no WM_STATE (withdrawn); and whether _NET_WM_STATE holds _NET_WM_STATE_HIDDEN.
    std::string WmState(WindowId window) const;
    bool NetWmHidden(WindowId window) const;
    // The program's popup menus that are mapped now.
    std::vector<WindowId> MenuWindows() const;
    // Every mapped override-redirect top-level window (popup menus, tooltips), whoever made it:
    // a panel's menus come from the panel or from a plugin process without a class of its own.
    std::vector<WindowId> PopupWindows() const;

    // The mapped windows whose WM_CLASS matches the regular expression, as xdotool finds them.
    std::vector<WindowId> ShownWindows(const std::string& classPattern) const;

    // A picture of the whole screen (window 0) or of one window's area.
    QImage Screenshot(WindowId window = 0) const;
    // The whole screen saved as e2e-shots/<test>-<name>.png under the working folder, for a
    // person to look at; gives the file's path.
    std::string SaveScreenshot(const std::string& name) const;

    // The first mapped window whose name matches the regular expression (xdotool's), once there
    // is one; 0 when none comes in time.
    WindowId WaitForWindow(const std::string& nameRegex,
                           std::chrono::milliseconds timeout = 10s) const;
    // Whether a mapped window's name matches.
    bool WindowShown(const std::string& nameRegex) const;

private:
    TempHome m_home;
    std::unique_ptr<ChildProcess> m_xvfb;
    std::string m_display;
    std::string m_busAddress;
    std::vector<std::unique_ptr<ChildProcess>> m_clients;
    void StopClient(ChildProcess*& client);
    // The popups of windows of that class instance, or of any when it is empty.
    std::vector<WindowId> PopupWindows(const std::string& instance) const;

    ChildProcess* m_clipboardOwner = nullptr;
    ChildProcess* m_trayHost = nullptr;
    int m_logCount = 0;
};

}  // namespace e2e
