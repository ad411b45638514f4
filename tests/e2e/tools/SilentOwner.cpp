// Takes the CLIPBOARD selection and never answers a request for its content, like a program that
// hangs while it owns the clipboard. Prints "owner" once it holds the selection, and exits when
// another client takes the selection away or when killed.
//
// With --stop it then stops itself (SIGSTOP) before it reads anything: a stopped owner. Stopping
// an owner from outside would race the program under test, which asks for the content the moment
// the owner changes; an owner that was quick enough would simply answer.
#include <signal.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

int main(int argc, char** argv) {
    const bool stop = argc > 1 && std::string_view(argv[1]) == "--stop";
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "SilentOwner: cannot open the display\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);

    const char name[] = "CLIPBOARD";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    if (!atom) return 1;
    const xcb_atom_t clipboard = atom->atom;
    std::free(atom);

    xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
    const bool owns = owner && owner->owner == window;
    std::free(owner);
    if (!owns) {
        std::fprintf(stderr, "SilentOwner: could not take the selection\n");
        return 1;
    }
    std::printf("owner\n");
    std::fflush(stdout);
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
