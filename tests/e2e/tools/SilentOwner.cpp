// Takes the CLIPBOARD selection and never answers a request for its content, like a program that
// hangs while it owns the clipboard. Prints "owner" once it holds the selection, and exits when
// another client takes the selection away or when killed.
//
// With --stop it then stops itself (SIGSTOP) before it reads anything: a stopped owner. Stopping
// an owner from outside would race the program under test, which asks for the content the moment
// the owner changes; an owner that was quick enough would simply answer.
//
// With --primary it takes PRIMARY instead, the selection that a middle click pastes.
//
// With --same-time it first waits for someone else to take CLIPBOARD and then takes it with that
// owner's own timestamp, in the same millisecond as it were. Qt ignores the SelectionClear of
// such a takeover and goes on believing it owns the selection.
#include <signal.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "ClipboardOwner.h"

namespace {

// The timestamp of the next owner of CLIPBOARD that is not us.
xcb_timestamp_t WaitForOtherOwner(xcb_connection_t* c) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 1, 0), nullptr));
    const std::uint8_t first = xcb_get_extension_data(c, &xcb_xfixes_id)->first_event;
    xcb_xfixes_select_selection_input(c, screen->root, InternAtom(c, "CLIPBOARD"),
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
    xcb_flush(c);
    std::printf("watching\n");
    std::fflush(stdout);
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        if ((event->response_type & 0x7f) == first + XCB_XFIXES_SELECTION_NOTIFY) {
            const auto* notify = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event);
            const xcb_timestamp_t time = notify->selection_timestamp;
            const bool someone = notify->owner != 0;
            std::free(event);
            if (someone) return time;
            continue;
        }
        std::free(event);
    }
    return XCB_CURRENT_TIME;
}

}  // namespace

int main(int argc, char** argv) {
    bool stop = false, sameTime = false;
    const char* selection = "CLIPBOARD";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--stop") stop = true;
        if (arg == "--primary") selection = "PRIMARY";
        if (arg == "--same-time") sameTime = true;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) return 1;
    const xcb_timestamp_t time = sameTime ? WaitForOtherOwner(connection) : XCB_CURRENT_TIME;
    ClipboardOwnership own;
    if (!TakeClipboard("SilentOwner", own, selection, connection, time)) return 1;
    xcb_connection_t* c = own.connection;
    if (stop) raise(SIGSTOP);

    // Requests are read and dropped: the requestor never gets its SelectionNotify.
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const bool lost = (event->response_type & 0x7f) == XCB_SELECTION_CLEAR;
        std::free(event);
        if (lost) break;
    }
    xcb_disconnect(c);
    return 0;
}
