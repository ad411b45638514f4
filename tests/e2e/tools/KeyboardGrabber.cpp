// Holds an active keyboard grab on the root window until killed, like a program with an open menu
// or a screen locker: every other client's keyboard grab then fails with AlreadyGrabbed. Creates
// the file named by its argument once the grab is held, so that a test knows when to go on.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: KeyboardGrabber READY-FILE\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "KeyboardGrabber: cannot open the display\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_grab_keyboard_reply_t* reply =
        xcb_grab_keyboard_reply(c,
                                xcb_grab_keyboard(c, 0, screen->root, XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr);
    const bool grabbed = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    if (!grabbed) {
        std::fprintf(stderr, "KeyboardGrabber: the grab was refused\n");
        return 1;
    }
    std::ofstream(argv[1]) << "grabbed\n";

    // The grab lasts as long as the connection; events are read only to notice its end.
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) std::free(event);
    xcb_disconnect(c);
    return 0;
}
