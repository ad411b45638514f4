/*
 * Answers small questions about the X server and Qt's link to it. XcbScreen and XcbBitsPerPixel
 * walk the setup data received on connecting, so they cost no round trip, unlike XcbInternAtom.
 * QtXcbRoot rests on QtXcbScreen, which joins QtXcbConnection and QtXcbScreenNumber, so a missing
 * connection comes out as null or 0.
 */
#include "platform/x11/Xcb.h"

#include <QGuiApplication>

xcb_atom_t XcbInternAtom(xcb_connection_t* c, std::string_view name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data());
    const auto reply = XcbTake(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

const xcb_screen_t* XcbScreen(xcb_connection_t* c, int number) {
    if (number < 0) return nullptr;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Stepping stops at the list's end: with two screens, number 2 leaves rem at 0 and gives null.
    for (int i = 0; i < number && it.rem > 0; ++i) xcb_screen_next(&it);
    return it.rem > 0 ? it.data : nullptr;
}

int XcbBitsPerPixel(xcb_connection_t* c, std::uint8_t depth) {
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(xcb_get_setup(c)); f.rem > 0;
         xcb_format_next(&f)) {
        if (f.data->depth == depth) return f.data->bits_per_pixel;
    }
    return 0;
}

xcb_connection_t* QtXcbConnection() {
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->connection() : nullptr;
}

int QtXcbScreenNumber() {
    static const int number = [] {
        char* host = nullptr;
        int display = 0;
        int screen = 0;
        // A DISPLAY of ":0.1" gives 1; one that cannot be parsed counts as screen 0, with no host
        // to free.
        if (!xcb_parse_display(nullptr, &host, &display, &screen)) return 0;
        std::free(host);
        return screen;
    }();
    return number;
}

const xcb_screen_t* QtXcbScreen() {
    xcb_connection_t* c = QtXcbConnection();
    return c ? XcbScreen(c, QtXcbScreenNumber()) : nullptr;
}

xcb_window_t QtXcbRoot() {
    const xcb_screen_t* screen = QtXcbScreen();
    return screen ? screen->root : 0;
}
