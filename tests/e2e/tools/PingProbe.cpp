// Measures how long a window's GUI thread takes to answer, the way a window manager tells a hung
// program: it sends _NET_WM_PING to the window again and again and waits for each answer, which
// the toolkit gives from its event loop. Until killed, it keeps the longest round trip so far in
// FILE as "max_us N pings M"; a ping still unanswered counts with the time it has waited.
//   PingProbe WINDOW FILE
#include <poll.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ClipboardOwner.h"

namespace {

using Clock = std::chrono::steady_clock;

void Report(const char* file, long long maxUs, long pings) {
    const std::string tmp = std::string(file) + ".tmp";
    if (FILE* f = std::fopen(tmp.c_str(), "w")) {
        std::fprintf(f, "max_us %lld pings %ld\n", maxUs, pings);
        std::fclose(f);
        std::rename(tmp.c_str(), file);
    }
}

// Does what a window asked for, as the server would without a window manager.
void Configure(xcb_connection_t* c, const xcb_configure_request_event_t& request) {
    std::uint32_t values[7];
    int n = 0;
    const std::uint16_t mask = request.value_mask;
    if (mask & XCB_CONFIG_WINDOW_X) values[n++] = static_cast<std::uint32_t>(request.x);
    if (mask & XCB_CONFIG_WINDOW_Y) values[n++] = static_cast<std::uint32_t>(request.y);
    if (mask & XCB_CONFIG_WINDOW_WIDTH) values[n++] = request.width;
    if (mask & XCB_CONFIG_WINDOW_HEIGHT) values[n++] = request.height;
    if (mask & XCB_CONFIG_WINDOW_BORDER_WIDTH) values[n++] = request.border_width;
    if (mask & XCB_CONFIG_WINDOW_SIBLING) values[n++] = request.sibling;
    if (mask & XCB_CONFIG_WINDOW_STACK_MODE) values[n++] = request.stack_mode;
    xcb_configure_window(c, request.window, mask, values);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: PingProbe WINDOW FILE\n");
        return 2;
    }
    const auto window = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
    const char* file = argv[2];
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t protocols = InternAtom(c, "WM_PROTOCOLS");
    const xcb_atom_t ping = InternAtom(c, "_NET_WM_PING");
    // The answer goes to the root window, to the client that redirects its substructure: a
    // window manager, which the X11 tests run without. So the probe takes that part, and carries
    // out at once what it is asked to do instead. Where a window manager runs (XWayland's), the
    // probe watches the root's structure instead, which Qt's answer is sent to as well.
    std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    xcb_generic_error_t* refused = xcb_request_check(
        c, xcb_change_window_attributes_checked(c, screen->root, XCB_CW_EVENT_MASK, &mask));
    if (refused) {
        std::free(refused);
        mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        refused = xcb_request_check(
            c, xcb_change_window_attributes_checked(c, screen->root, XCB_CW_EVENT_MASK, &mask));
    }
    if (refused) {
        std::fprintf(stderr, "PingProbe: cannot watch the root window\n");
        return 1;
    }

    long long maxUs = 0;
    for (long pings = 0;; ++pings) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = protocols;
        message.data.data32[0] = ping;
        message.data.data32[1] = static_cast<std::uint32_t>(pings + 1);  // told apart by this
        message.data.data32[2] = window;
        const auto sent = Clock::now();
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(c);
        for (bool answered = false; !answered;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                const std::uint8_t type = event->response_type & 0x7f;
                if (type == XCB_CLIENT_MESSAGE) {
                    const auto* reply = reinterpret_cast<xcb_client_message_event_t*>(event);
                    answered = reply->window == screen->root && reply->data.data32[0] == ping &&
                               reply->data.data32[1] == message.data.data32[1];
                } else if (type == XCB_MAP_REQUEST) {
                    xcb_map_window(c, reinterpret_cast<xcb_map_request_event_t*>(event)->window);
                } else if (type == XCB_CONFIGURE_REQUEST) {
                    Configure(c, *reinterpret_cast<xcb_configure_request_event_t*>(event));
                }
                std::free(event);
            }
            if (xcb_connection_has_error(c)) return 1;
            const long long waited =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - sent).count();
            // The file appears with the first answer, which tells that the probe works.
            if (answered || (pings > 0 && waited > maxUs)) {
                maxUs = std::max(maxUs, waited);
                Report(file, maxUs, pings + (answered ? 1 : 0));
            }
            if (answered) break;
            pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
            poll(&fd, 1, 20);
        }
        poll(nullptr, 0, 2);  // a short breath between pings
    }
}
