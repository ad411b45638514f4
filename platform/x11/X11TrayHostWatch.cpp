/*
 * Turns owner changes of the tray selection into calls of one handler. Start subscribes on the
 * root window and installs the object as a native event filter; nativeEventFilter then picks out
 * its events by the event base and the atom that Start stored. HostPresent asks the server
 * directly and works without Start, sharing only the cached atom.
 */
#include "platform/x11/X11TrayHostWatch.h"

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <QCoreApplication>
#include <string>

#include "platform/x11/Xcb.h"

CX11TrayHostWatch::~CX11TrayHostWatch() {
    // Start sets m_connection as its last step, so null means there is no filter and no
    // subscription to undo.
    if (!m_connection) return;
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    // An empty event mask ends the subscription.
    xcb_xfixes_select_selection_input(m_connection, QtXcbRoot(), m_selection, 0);
    xcb_flush(m_connection);
}

std::uint32_t CX11TrayHostWatch::Selection(xcb_connection_t* c) {
    // A failed lookup leaves 0, so the next call tries again; a found atom is kept. Screen 0 gives
    // _NET_SYSTEM_TRAY_S0.
    if (!m_selection)
        m_selection = XcbInternAtom(c, "_NET_SYSTEM_TRAY_S" + std::to_string(QtXcbScreenNumber()));
    return m_selection;
}

void CX11TrayHostWatch::Start(std::function<void(bool present)> onChange) {
    m_onChange = std::move(onChange);
    xcb_connection_t* c = QtXcbConnection();
    // A second Start replaces the handler but neither subscribes nor installs the filter again.
    if (!c || m_connection) return;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!ext || !ext->present) return;
    m_eventBase = ext->first_event;
    // XFixes serves a client only once it has told its version; the answer is not needed.
    XcbTake(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    if (!Selection(c)) return;
    xcb_xfixes_select_selection_input(c, QtXcbRoot(), m_selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(c);
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_connection = c;
}

bool CX11TrayHostWatch::HostPresent() {
    xcb_connection_t* c = QtXcbConnection();
    if (!c || !Selection(c)) return false;
    const auto reply =
        XcbTake(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_selection), nullptr));
    return reply && reply->owner != XCB_NONE;
}

bool CX11TrayHostWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The server assigns extension event numbers at run time, hence the stored base.
    if (XcbEventType(*event) != m_eventBase + XCB_XFIXES_SELECTION_NOTIFY) return false;
    const auto* notify = static_cast<const xcb_xfixes_selection_notify_event_t*>(message);
    if (notify->selection != m_selection) return false;
    // Qt watches the same selection to dock again; it must see the event too.
    if (m_onChange) m_onChange(notify->owner != XCB_NONE);
    return false;
}
