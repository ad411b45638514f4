#include "platform/x11/Display.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/x11/Xcb.h"

std::string CheckDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::string_view(platform).substr(0, 3) != "xcb") return {};
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return "no X display: DISPLAY is not set";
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
