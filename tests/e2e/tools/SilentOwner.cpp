// Takes the CLIPBOARD selection and never answers a request for its content, like a program that
// hangs while it owns the clipboard. Prints "owner" once it holds the selection, and exits when
// another client takes the selection away or when killed.
//
// With --stop it then stops itself (SIGSTOP) before it reads anything: a stopped owner. Stopping
// an owner from outside would race the program under test, which asks for the content the moment
// the owner changes; an owner that was quick enough would simply answer.
#include <signal.h>
#include <xcb/xcb.h>

#include "ClipboardOwner.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

int main(int argc, char** argv) {
    const bool stop = argc > 1 && std::string_view(argv[1]) == "--stop";
    ClipboardOwnership own;
    if (!TakeClipboard("SilentOwner", own)) return 1;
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
