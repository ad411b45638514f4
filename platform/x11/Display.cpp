#include "platform/x11/Display.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>
#include <string_view>

std::string CheckDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::string_view(platform).substr(0, 3) != "xcb") return {};
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return "no X display: DISPLAY is not set";
    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    const bool failed = xcb_connection_has_error(c) != 0;
    // The server accepts a connection for any screen number; Qt then aborts on finding none.
    const int screens = failed ? 0 : xcb_setup_roots_length(xcb_get_setup(c));
    xcb_disconnect(c);
    if (failed) return "cannot open X display " + std::string(display);
    if (screen < 0 || screen >= screens) {
        return "cannot open X display " + std::string(display) + ": it has no screen " +
               std::to_string(screen);
    }
    return {};
}
