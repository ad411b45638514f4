/*
 * Tries a throwaway connection to the X server and returns why it fails, or an empty string.
 */
#include "platform/Display.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

std::string CheckDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // Only the prefix counts, so "xcb;wayland" is still checked.
    if (platform && *platform && std::string_view(platform).substr(0, 3) != "xcb") return {};
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return "no X display: DISPLAY is not set";
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool failed = xcb_connection_has_error(c) != 0;
    // Even a failed xcb_connect returns an object that must be released.
    xcb_disconnect(c);
    if (failed) return "cannot open X display " + std::string(display);
    return {};
}
