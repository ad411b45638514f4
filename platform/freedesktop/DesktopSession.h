// What kind of desktop session the program starts in, and what that makes of Qt's platform and
// the back-ends of the clipboard and of picking. Read from the environment alone, so that the
// choice can be shown (--diagnose) on a console without any display.
//
// In a Wayland session the program still runs as an X11 client, through XWayland: the floating
// window that stays on top and its placement need X11, and have no Wayland equivalent for an
// ordinary client. Picking changes there: an X11 client reads black from every native Wayland
// window and its grab sees nothing outside its own windows, so the desktop portal's picker is
// asked instead. So does the clipboard, where the compositor offers data control: it is watched
// beside the X11 one.
#pragma once

#include <string>

struct SSessionEnv {
    std::string waylandDisplay;  // WAYLAND_DISPLAY
    std::string sessionType;     // XDG_SESSION_TYPE
    std::string qpaPlatform;     // QT_QPA_PLATFORM, as the user set it

    static SSessionEnv FromProcess();
};

enum class PickingBackend { X11Grab, Portal };

struct SSessionChoice {
    bool wayland = false;
    // QT_QPA_PLATFORM as Qt is to see it; empty: Qt's own choice.
    std::string qpaPlatform;
    bool forcedXcb = false;  // set by us, over Qt's own choice or the user's "wayland"
    PickingBackend picking = PickingBackend::X11Grab;
};

// A Wayland session forces Qt's xcb platform unless the user asked for a platform other than
// Wayland (offscreen, xcb with options, ...): a user's "wayland" would leave the program with no
// X11 connection, and so without its clipboard watcher, and is overridden.
SSessionChoice ChooseSession(const SSessionEnv& env);

// Sets QT_QPA_PLATFORM as chosen; before the application object exists.
void ApplyQtPlatform(const SSessionChoice& choice);

// The lines --diagnose prints: the session, Qt's platform, the clipboard's and picking's
// back-ends. waylandClipboard, where given, is the clipboard's line in a Wayland session that runs
// through XWayland, as what the compositor offers makes it. refusal, where given, is why a start
// here would end at once: it then stands in place of the back-ends, which no start would use.
std::string DescribeSession(const SSessionChoice& choice, const std::string& waylandClipboard = {},
                            const std::string& refusal = {});
