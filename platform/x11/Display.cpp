/*
 * Tests the X display in two stages, the environment first and then a trial connection, and hands
 * back the first problem as text.
 */
#include "platform/x11/Display.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/x11/Xcb.h"

namespace {

bool TriesX11() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // Unset or empty counts as X11, and only the first three characters are compared:
    // "xcb;wayland" passes, "wayland;xcb" does not.
    return !platform || !*platform || std::string_view(platform).substr(0, 3) == "xcb";
}

}  // namespace

std::string CheckDisplayName() {
    const char* display = std::getenv("DISPLAY");
    if (TriesX11() && (!display || !*display)) return "no X display: DISPLAY is not set";
    return {};
}

std::string CheckDisplay() {
    // Past this line DISPLAY is set and not empty, which the std::string(display) in the messages
    // below relies on.
    if (std::string problem = CheckDisplayName(); !problem.empty() || !TriesX11()) return problem;
    const char* display = std::getenv("DISPLAY");
    int screen = 0;
    const XcbConnection c(xcb_connect(nullptr, &screen));
    if (xcb_connection_has_error(c.get())) return "cannot open X display " + std::string(display);
    // The server accepts a connection for any screen number; Qt then aborts on finding none.
    if (!XcbScreen(c.get(), screen)) {
        return "cannot open X display " + std::string(display) + ": it has no screen " +
               std::to_string(screen);
    }
    return {};
}
