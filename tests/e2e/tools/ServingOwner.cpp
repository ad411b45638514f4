// Clipboard owners that answer, but put a lot through the clipboard:
//   ServingOwner --burst N FINAL    changes the owner N times in a row, between two windows of its
//                                   own, each change with a colour text of its own, and ends up
//                                   holding FINAL; requests that arrive meanwhile get the text of
//                                   the moment.
//   ServingOwner --big BYTES TEXT   holds TEXT padded with spaces to BYTES and gives it whole in
//                                   one property, written in appends of 1 MB (no increments).
//   ServingOwner --each TEXT...     changes the owner once for each TEXT, the next change as soon
//                                   as a reader has taken the text before (deleted the property
//                                   it was given), so each is read and none waits for more; ends
//                                   up holding the last.
// Prints "owner" once it holds the selection for good, then "served" after each answer, and
// exits when another client takes the selection away or when killed.
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "ClipboardOwner.h"

namespace {

struct Atoms {
    xcb_atom_t clipboard, targets, utf8;
};

// Answers one request with text, in appends of at most 1 MB so that no request exceeds what
// the server takes.
void Answer(xcb_connection_t* c, const Atoms& a, const xcb_selection_request_event_t& request,
            const std::string& text) {
    const xcb_atom_t property = request.property ? request.property : request.target;
    if (request.target == a.targets) {
        const xcb_atom_t targets[] = {a.targets, a.utf8, XCB_ATOM_STRING};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM,
                            32, 3, targets);
    } else if (request.target == a.utf8 || request.target == XCB_ATOM_STRING) {
        constexpr std::size_t kChunk = 1 << 20;
        std::size_t done = 0;
        do {
            const std::size_t n = std::min(kChunk, text.size() - done);
            xcb_change_property(c, done == 0 ? XCB_PROP_MODE_REPLACE : XCB_PROP_MODE_APPEND,
                                request.requestor, property, request.target, 8,
                                static_cast<std::uint32_t>(n), text.data() + done);
            done += n;
        } while (done < text.size());
    } else {
        SendSelectionNotify(c, request, XCB_ATOM_NONE);
        return;
    }
    SendSelectionNotify(c, request, property);
}

// Handles what is queued; gives false once the selection is lost for good.
bool Serve(xcb_connection_t* c, const Atoms& a, const std::string& text, bool wait, bool& lost) {
    for (;;) {
        xcb_generic_event_t* event = wait ? xcb_wait_for_event(c) : xcb_poll_for_event(c);
        if (!event) return !wait;
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_SELECTION_REQUEST) {
            Answer(c, a, *reinterpret_cast<xcb_selection_request_event_t*>(event), text);
            if (wait) {
                std::printf("served\n");
                std::fflush(stdout);
            }
        } else if (type == XCB_SELECTION_CLEAR && wait) {
            lost = true;
        }
        std::free(event);
        if (lost) return false;
    }
}

// Two windows to own the clipboard from in turn: each change of owner is a change a reader sees,
// even when the text is the same.
std::array<xcb_window_t, 2> OwnerWindows(xcb_connection_t* c) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    std::array<xcb_window_t, 2> windows{};
    for (xcb_window_t& w : windows) {
        w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    return windows;
}

// Takes the clipboard with each text in turn, between two windows of its own, each time until a
// reader has read the text: it deletes the property the text was put into, as readers do.
void Each(xcb_connection_t* c, const Atoms& a, const std::vector<std::string>& texts) {
    const std::array<xcb_window_t, 2> windows = OwnerWindows(c);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        xcb_set_selection_owner(c, windows[i % 2], a.clipboard, XCB_CURRENT_TIME);
        xcb_flush(c);
        xcb_window_t requestor = 0;
        xcb_atom_t property = 0;
        bool read = false;
        while (!read) {
            xcb_generic_event_t* event = xcb_wait_for_event(c);
            if (!event) return;
            const std::uint8_t type = event->response_type & 0x7f;
            if (type == XCB_SELECTION_REQUEST) {
                const auto& r = *reinterpret_cast<xcb_selection_request_event_t*>(event);
                if (r.target == a.utf8 || r.target == XCB_ATOM_STRING) {
                    // Watched before the answer is written, so that its deletion is seen.
                    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                    xcb_change_window_attributes(c, r.requestor, XCB_CW_EVENT_MASK, &mask);
                    requestor = r.requestor;
                    property = r.property ? r.property : r.target;
                }
                Answer(c, a, r, texts[i]);
            } else if (type == XCB_PROPERTY_NOTIFY) {
                const auto& p = *reinterpret_cast<xcb_property_notify_event_t*>(event);
                read =
                    p.window == requestor && p.atom == property && p.state == XCB_PROPERTY_DELETE;
            }
            std::free(event);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string_view(argv[1]) == "--each") {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) return 1;
        const Atoms a{InternAtom(c, "CLIPBOARD"), InternAtom(c, "TARGETS"),
                      InternAtom(c, "UTF8_STRING")};
        const std::vector<std::string> texts(argv + 2, argv + argc);
        Each(c, a, texts);
        // Held for good from a window of its own, as the burst does: the last text once more.
        ClipboardOwnership own;
        if (!TakeClipboard("ServingOwner", own, "CLIPBOARD", c)) return 1;
        bool lost = false;
        while (Serve(c, a, texts.back(), true, lost)) {
        }
        xcb_disconnect(c);
        return 0;
    }
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: ServingOwner --burst N FINAL | --big BYTES TEXT | --each TEXT...\n");
        return 2;
    }
    const std::string_view mode = argv[1];
    const long count = std::strtol(argv[2], nullptr, 10);
    std::string text = argv[3];
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    const Atoms a{InternAtom(c, "CLIPBOARD"), InternAtom(c, "TARGETS"),
                  InternAtom(c, "UTF8_STRING")};

    if (mode == "--burst") {
        const std::array<xcb_window_t, 2> windows = OwnerWindows(c);
        bool lost = false;
        for (long i = 1; i <= count; ++i) {
            char colour[16];
            std::snprintf(colour, sizeof colour, "#%06lX", i & 0xffffff);
            xcb_set_selection_owner(c, windows[i % 2], a.clipboard, XCB_CURRENT_TIME);
            xcb_flush(c);
            Serve(c, a, colour, false, lost);  // our own SelectionClears are no loss
        }
        ClipboardOwnership own;
        if (!TakeClipboard("ServingOwner", own, "CLIPBOARD", c)) return 1;
    } else if (mode == "--big") {
        text.resize(std::max<std::size_t>(text.size(), static_cast<std::size_t>(count)), ' ');
        ClipboardOwnership own;
        if (!TakeClipboard("ServingOwner", own, "CLIPBOARD", c)) return 1;
    } else {
        return 2;
    }
    bool lost = false;
    while (Serve(c, a, text, true, lost)) {
    }
    xcb_disconnect(c);
    return 0;
}
