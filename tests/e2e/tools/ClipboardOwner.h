// What the test programs that hold the clipboard share: connecting and taking CLIPBOARD with a
// window of their own.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

struct ClipboardOwnership {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
    xcb_atom_t clipboard = 0;
};

inline xcb_atom_t InternAtom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

// Tells the requestor that its request is done: the answer is in property, or none (0).
inline void SendSelectionNotify(xcb_connection_t* c, const xcb_selection_request_event_t& request,
                                xcb_atom_t property) {
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    xcb_flush(c);
}

// Connects to the display and takes the selection (CLIPBOARD unless named) at time (now unless
// given); on failure says why (as `tool`) and gives false. On success prints "owner", which the
// tests wait for.
inline bool TakeClipboard(const char* tool, ClipboardOwnership& out,
                          const char* selection = "CLIPBOARD",
                          xcb_connection_t* connection = nullptr,
                          xcb_timestamp_t time = XCB_CURRENT_TIME) {
    xcb_connection_t* c = connection ? connection : xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "%s: cannot open the display\n", tool);
        return false;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);

    const xcb_atom_t clipboard = InternAtom(c, selection);
    if (!clipboard) return false;

    xcb_set_selection_owner(c, window, clipboard, time);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
    const bool owns = owner && owner->owner == window;
    std::free(owner);
    if (!owns) {
        std::fprintf(stderr, "%s: could not take the selection\n", tool);
        return false;
    }
    std::printf("owner\n");
    std::fflush(stdout);
    out = {c, window, clipboard};
    return true;
}
