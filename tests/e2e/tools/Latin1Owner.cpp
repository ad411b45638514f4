// Holds the CLIPBOARD selection as Latin-1 text only, like an old client that knows nothing of
// UTF8_STRING: requests for STRING get the bytes of argv[1], every other request is refused.
// Prints "owner" once it holds the selection, and exits when it loses it or when killed.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ClipboardOwner.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: Latin1Owner TEXT\n");
        return 2;
    }
    const char* text = argv[1];
    ClipboardOwnership own;
    if (!TakeClipboard("Latin1Owner", own)) return 1;
    xcb_connection_t* c = own.connection;

    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_SELECTION_CLEAR) {
            std::free(event);
            break;
        }
        if (type == XCB_SELECTION_REQUEST) {
            const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
            // Old requestors name no property and expect the target's name to be used.
            xcb_atom_t property = request->property ? request->property : request->target;
            if (request->target == XCB_ATOM_STRING) {
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, property,
                                    XCB_ATOM_STRING, 8,
                                    static_cast<std::uint32_t>(std::strlen(text)), text);
            } else {
                property = XCB_ATOM_NONE;
            }
            SendSelectionNotify(c, *request, property);
        }
        std::free(event);
    }
    xcb_disconnect(c);
    return 0;
}
