// The least an X client can do to take in every change of the clipboard: it watches CLIPBOARD's
// owner through XFIXES, asks the new owner for UTF8_STRING dated at the change, and reads the
// property (deleting it) once the owner has written it. No toolkit, no event loop but poll.
// bench/ClipboardBench runs it beside tintpost: what is left between the two is the toolkit's
// and ours.
//
//   BareWatcher LOG   prints "ready" once it watches; at SIGTERM writes LOG, one line per value
//                     read (the first 2^18 of them): the CLOCK_MONOTONIC time in nanoseconds
//                     and the text's first bytes.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

std::int64_t NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct Value {
    std::int64_t ns;
    char text[8];
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: BareWatcher LOG\n");
        return 2;
    }
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigaddset(&term, SIGINT);
    sigprocmask(SIG_BLOCK, &term, nullptr);
    const int sigfd = signalfd(-1, &term, SFD_CLOEXEC);

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "BareWatcher: cannot open the display\n");
        return 1;
    }
    std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 1, 0), nullptr));
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present) return 1;
    const xcb_atom_t clipboard = Atom(c, "CLIPBOARD");
    const xcb_atom_t utf8 = Atom(c, "UTF8_STRING");
    const xcb_atom_t property = Atom(c, "_BARE_SELECTION");
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_xfixes_select_selection_input(c, window, clipboard,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    std::printf("ready\n");
    std::fflush(stdout);

    // Written all through before the first change, so that what the log keeps is resident from
    // the start and floods add nothing to the memory measured; values past the first 2^18 are
    // read as all others but not kept.
    std::vector<Value> values(std::size_t{1} << 18);
    std::memset(values.data(), 0, values.size() * sizeof(Value));
    std::size_t count = 0;
    const std::uint8_t selectionNotify = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
    pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {sigfd, POLLIN, 0}};
    for (bool running = true; running && !xcb_connection_has_error(c);) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const std::uint8_t type = event->response_type & 0x7f;
            if (type == selectionNotify) {
                const auto* n = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event);
                if (n->owner != XCB_NONE) {
                    xcb_convert_selection(c, window, clipboard, utf8, property, n->timestamp);
                    xcb_flush(c);
                }
            } else if (type == XCB_SELECTION_NOTIFY) {
                const auto* n = reinterpret_cast<xcb_selection_notify_event_t*>(event);
                if (n->property != XCB_NONE) {
                    xcb_get_property_reply_t* r = xcb_get_property_reply(
                        c, xcb_get_property(c, 1, window, property, XCB_ATOM_ANY, 0, 2), nullptr);
                    const int length = r ? std::min(xcb_get_property_value_length(r), 7) : 0;
                    if (length > 0 && count < values.size()) {
                        Value& v = values[count++];
                        v.ns = NowNs();
                        std::memset(v.text, 0, sizeof v.text);
                        std::memcpy(v.text, xcb_get_property_value(r),
                                    static_cast<std::size_t>(length));
                    }
                    std::free(r);
                }
            }
            std::free(event);
        }
        poll(fds, 2, -1);
        if (fds[1].revents) running = false;
    }
    if (FILE* log = std::fopen(argv[1], "w")) {
        for (std::size_t i = 0; i < count; ++i) {
            const Value& v = values[i];
            std::fprintf(log, "%lld %s\n", static_cast<long long>(v.ns), v.text);
        }
        std::fclose(log);
    }
    xcb_disconnect(c);
    return 0;
}
