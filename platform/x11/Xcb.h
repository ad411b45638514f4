// What every X11 service here needs of xcb besides its own requests: owning what xcb hands over,
// atoms by name, screens and their pixmap formats, and Qt's own connection. Only the sources of
// this folder include it, never a header that others see.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

// Replies, errors and events are handed over to be freed with free().
struct SXcbFree {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using XcbPtr = std::unique_ptr<T, SXcbFree>;

// Owns what xcb returned: XcbTake(xcb_get_geometry_reply(c, cookie, nullptr)); null stays null.
template <class T>
XcbPtr<T> XcbTake(T* p) {
    return XcbPtr<T>(p);
}

// A connection of our own. xcb_connect gives an object to disconnect even when it failed.
struct SXcbDisconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using XcbConnection = std::unique_ptr<xcb_connection_t, SXcbDisconnect>;

// An event's type without the bit that marks one sent by another client.
inline std::uint8_t XcbEventType(const xcb_generic_event_t& event) {
    return event.response_type & 0x7f;
}

// The atom of that name, made when the server has none yet; XCB_ATOM_NONE when it fails. Waits
// for the server.
xcb_atom_t XcbInternAtom(xcb_connection_t* c, std::string_view name);

// The screen of that number on c, or null when c has none of it.
const xcb_screen_t* XcbScreen(xcb_connection_t* c, int number);

// The bits per pixel of an image of that depth in the server's pixmap formats; 0 when the server
// has no format for the depth.
int XcbBitsPerPixel(xcb_connection_t* c, std::uint8_t depth);

// Qt's xcb connection; null when Qt runs on another platform (offscreen tests).
xcb_connection_t* QtXcbConnection();
// The number of the screen Qt connects to: the one $DISPLAY names, as the connection does not
// tell. DISPLAY is read at the first call only.
int QtXcbScreenNumber();
// That screen of Qt's connection and its root window; null and 0 without Qt's connection.
const xcb_screen_t* QtXcbScreen();
xcb_window_t QtXcbRoot();
