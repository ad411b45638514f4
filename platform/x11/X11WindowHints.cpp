#include "platform/x11/X11WindowHints.h"

#include <QWindow>
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/x11/Xcb.h"

namespace {

// WM_HINTS as ICCCM 4.1.2.4 lays it out: nine CARD32, the first saying which are set.
constexpr std::size_t kHintsLength = 9;
constexpr std::uint32_t kStateHint = 1u << 1;
constexpr std::size_t kFlags = 0;
constexpr std::size_t kInitialState = 2;
constexpr std::uint32_t kNormalState = 1;

}  // namespace

void CX11WindowHints::MapNormal(QWindow* window) {
    xcb_connection_t* c = QtXcbConnection();
    if (!c || !window || !window->handle()) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    std::array<std::uint32_t, kHintsLength> hints{};
    // The other hints (input, the group, the icon) are Qt's and stay as they are.
    const auto reply = XcbTake(xcb_get_property_reply(
        c, xcb_get_property(c, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, kHintsLength),
        nullptr));
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_WM_HINTS) {
        const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
        std::memcpy(hints.data(), xcb_get_property_value(reply.get()),
                    std::min(length, sizeof hints));
    }
    if ((hints[kFlags] & kStateHint) && hints[kInitialState] == kNormalState) return;
    hints[kFlags] |= kStateHint;
    hints[kInitialState] = kNormalState;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                        kHintsLength, hints.data());
    xcb_flush(c);
}
