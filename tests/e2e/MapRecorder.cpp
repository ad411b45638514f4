#include "e2e/MapRecorder.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

#include "e2e/XServer.h"

namespace e2e {
namespace {

// A request with an answer: once it comes, everything the server did before has reached c.
void RoundTrip(xcb_connection_t* c) {
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

}  // namespace

MapRecorder::MapRecorder(const XServer& x)
    : m_connection(xcb_connect(x.Display().c_str(), nullptr)) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, root, XCB_CW_EVENT_MASK, &mask);
    // The selection is in place before anything the test starts next.
    RoundTrip(m_connection);
}

MapRecorder::~MapRecorder() {
    xcb_disconnect(m_connection);
}

bool MapRecorder::SawMapped(WindowId window) {
    // Every map until now is among the events to read.
    RoundTrip(m_connection);
    while (xcb_generic_event_t* ev = xcb_poll_for_event(m_connection)) {
        if ((ev->response_type & 0x7F) == XCB_MAP_NOTIFY)
            m_mapped.push_back(reinterpret_cast<xcb_map_notify_event_t*>(ev)->window);
        std::free(ev);
    }
    return std::find(m_mapped.begin(), m_mapped.end(), window) != m_mapped.end();
}

}  // namespace e2e
