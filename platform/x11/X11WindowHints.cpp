#include "platform/x11/X11WindowHints.h"

#include <QWindow>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "platform/x11/Xcb.h"

namespace {

// WM_HINTS as ICCCM 4.1.2.4 lays it out: nine CARD32, the first saying which are set.
constexpr std::size_t kHintsLength = 9;
constexpr std::uint32_t kStateHint = 1u << 1;
constexpr std::size_t kFlags = 0;
constexpr std::size_t kInitialState = 2;
constexpr std::uint32_t kNormalState = 1;

// _NET_ACTIVE_WINDOW's source indication for a request of an application's own.
constexpr std::uint32_t kSourceApplication = 1;
// A startup notification message travels in client messages of 20 bytes each.
constexpr std::size_t kStartupChunk = 20;

// The server's time now: the time of a change to a property of a window of our own, which its
// PropertyNotify carries. On a connection of our own, so that the event is ours to read.
xcb_timestamp_t ServerTimeNow() {
    int screenNumber = 0;
    const XcbConnection c(xcb_connect(nullptr, &screenNumber));
    if (xcb_connection_has_error(c.get())) return XCB_CURRENT_TIME;
    const xcb_screen_t* screen = XcbScreen(c.get(), screenNumber);
    if (!screen) return XCB_CURRENT_TIME;
    const xcb_window_t w = xcb_generate_id(c.get());
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c.get(), XCB_COPY_FROM_PARENT, w, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    // A zero-length append changes nothing but still tells the window's listeners.
    xcb_change_property(c.get(), XCB_PROP_MODE_APPEND, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                        nullptr);
    xcb_flush(c.get());
    // The server always reports the change; a broken connection ends the wait with no event.
    while (const auto event = XcbTake(xcb_wait_for_event(c.get()))) {
        if (XcbEventType(*event) == XCB_PROPERTY_NOTIFY)
            return reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->time;
    }
    return XCB_CURRENT_TIME;
}

void SendToRoot(xcb_connection_t* c, xcb_window_t root, const xcb_client_message_event_t& m,
                std::uint32_t mask) {
    xcb_send_event(c, 0, root, mask, reinterpret_cast<const char*>(&m));
}

}  // namespace

std::uint32_t CX11WindowHints::TimeOfStartupId(const std::string& id) {
    const std::string_view mark = "_TIME";
    const auto at = id.rfind(mark);
    if (at == std::string::npos) return 0;
    const char* first = id.data() + at + mark.size();
    const char* last = id.data() + id.size();
    std::uint32_t time = 0;
    const auto [end, error] = std::from_chars(first, last, time);
    if (error != std::errc() || end == first) return 0;
    return time;
}

std::string CX11WindowHints::RemoveMessage(const std::string& id) {
    // A value with a space, a quote or a backslash in it is quoted, the last two escaped.
    std::string value;
    bool quote = false;
    for (const char c : id) {
        if (c == ' ' || c == '"' || c == '\\') quote = true;
        if (c == '"' || c == '\\') value += '\\';
        value += c;
    }
    return "remove: ID=" + (quote ? '"' + value + '"' : value);
}

void CX11WindowHints::Activate(QWindow* window, const std::string& token) {
    xcb_connection_t* c = QtXcbConnection();
    if (!c || !window || !window->handle()) return;
    const xcb_screen_t* screen = XcbScreen(c, QtXcbScreenNumber());
    if (!screen) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    // Over Qt's connection: the window manager takes these after the map Qt has just asked for.
    if (!token.empty()) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XcbInternAtom(c, "_NET_STARTUP_ID"),
                            XcbInternAtom(c, "UTF8_STRING"), 8,
                            static_cast<std::uint32_t>(token.size()), token.data());
        // The launcher's busy cursor and the panel's "starting" entry end with the sequence.
        std::string message = RemoveMessage(token);
        message.push_back('\0');
        xcb_client_message_event_t m{};
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 8;
        m.window = id;
        m.type = XcbInternAtom(c, "_NET_STARTUP_INFO_BEGIN");
        const xcb_atom_t more = XcbInternAtom(c, "_NET_STARTUP_INFO");
        for (std::size_t at = 0; at < message.size(); at += kStartupChunk) {
            std::memset(m.data.data8, 0, sizeof m.data.data8);
            std::memcpy(m.data.data8, message.data() + at,
                        std::min(kStartupChunk, message.size() - at));
            SendToRoot(c, screen->root, m, XCB_EVENT_MASK_PROPERTY_CHANGE);
            m.type = more;
        }
    }
    std::uint32_t time = TimeOfStartupId(token);
    if (time == 0) time = ServerTimeNow();
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = id;
    m.type = XcbInternAtom(c, "_NET_ACTIVE_WINDOW");
    m.data.data32[0] = kSourceApplication;
    m.data.data32[1] = time;
    m.data.data32[2] = XCB_WINDOW_NONE;
    SendToRoot(c, screen->root, m,
               XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    xcb_flush(c);
}

void CX11WindowHints::MapNormal(QWindow* window) {
    xcb_connection_t* c = QtXcbConnection();
    if (!c || !window || !window->handle()) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    std::array<std::uint32_t, kHintsLength> hints{};
    // The other hints (input, the group, the icon) are Qt's and stay as they are.
    const auto reply = XcbTake(xcb_get_property_reply(
        c, xcb_get_property(c, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, kHintsLength),
        nullptr));
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_WM_HINTS) {
        const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
        std::memcpy(hints.data(), xcb_get_property_value(reply.get()),
                    std::min(length, sizeof hints));
    }
    if ((hints[kFlags] & kStateHint) && hints[kInitialState] == kNormalState) return;
    hints[kFlags] |= kStateHint;
    hints[kInitialState] = kNormalState;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                        kHintsLength, hints.data());
    xcb_flush(c);
}
