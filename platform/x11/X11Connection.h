// Qt's own xcb connection, for the X11 services that share it. Only the platform's X11 sources
// include this; xcb's types stay declared, never defined, here.
#pragma once

#include <cstdint>

struct xcb_connection_t;

// Qt's xcb connection and the root window of its screen; null / 0 when Qt runs on another
// platform (offscreen tests).
xcb_connection_t* QtXcbConnection();
std::uint32_t QtXcbRoot(xcb_connection_t* c);
