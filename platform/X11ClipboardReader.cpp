#include "platform/X11ClipboardReader.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
using EventPtr = std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>;

// The reply owners give when a text does not fit into one property write: the text then follows
// in pieces, each written after we delete the previous one, until an empty piece ends it.
constexpr char kIncr[] = "INCR";

long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
        .count();
}

// Takes events from the connection until one is wanted, or the deadline passes. Everything else
// that arrives meanwhile (late answers to earlier reads, errors, property notices) is dropped.
EventPtr WaitForEvent(xcb_connection_t* c, long long deadline,
                      const std::function<bool(const xcb_generic_event_t&)>& wanted) {
    for (;;) {
        while (xcb_generic_event_t* raw = xcb_poll_for_event(c)) {
            EventPtr event(raw, &std::free);
            if (wanted(*event)) return event;
        }
        if (xcb_connection_has_error(c)) break;
        const long long remaining = deadline - NowMs();
        if (remaining <= 0) break;
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(remaining)) < 0 && errno != EINTR) break;
    }
    return EventPtr(nullptr, &std::free);
}

std::uint8_t EventType(const xcb_generic_event_t& event) {
    return event.response_type & 0x7f;
}

xcb_atom_t InternAtom(xcb_connection_t* c, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

}  // namespace

CX11ClipboardReader::CX11ClipboardReader(const char* displayName)
    : m_displayName(displayName ? displayName : ""), m_bHasDisplayName(displayName != nullptr) {}

CX11ClipboardReader::~CX11ClipboardReader() {
    Close();
}

bool CX11ClipboardReader::Available() {
    if (!m_bTriedOpen) {
        m_bTriedOpen = true;
        if (!Open()) Close();
    }
    if (m_connection && xcb_connection_has_error(m_connection)) Close();
    return m_connection != nullptr;
}

bool CX11ClipboardReader::Open() {
    int screenNumber = 0;
    m_connection = xcb_connect(m_bHasDisplayName ? m_displayName.c_str() : nullptr, &screenNumber);
    if (xcb_connection_has_error(m_connection)) return false;

    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) return false;

    // Owners write the text into a property of the requesting window, so we need a window; it is
    // never mapped. Property notices on it give us server timestamps.
    m_window = xcb_generate_id(m_connection);
    const std::uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screens.data->root, 0, 0, 1, 1,
                      0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &eventMask);

    m_atomClipboard = InternAtom(m_connection, "CLIPBOARD");
    m_atomUtf8 = InternAtom(m_connection, "UTF8_STRING");
    m_atomIncr = InternAtom(m_connection, kIncr);
    m_atomProperty = InternAtom(m_connection, "_TINTPOST_SELECTION");
    m_atomTimestamp = InternAtom(m_connection, "_TINTPOST_TIMESTAMP");
    return m_atomClipboard && m_atomUtf8 && m_atomIncr && m_atomProperty && m_atomTimestamp &&
           !xcb_connection_has_error(m_connection);
}

void CX11ClipboardReader::Close() {
    if (m_connection) xcb_disconnect(m_connection);
    m_connection = nullptr;
}

void CX11ClipboardReader::DropPendingEvents() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) std::free(event);
}

// A real server time for the request, rather than CurrentTime: owners such as Qt refuse requests
// dated before they took the selection, and the time comes back in the answer, which tells an
// answer to this read from a late one to an earlier read that gave up waiting.
bool CX11ClipboardReader::RequestTimestamp(std::uint32_t& time, long long deadline) {
    xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_window, m_atomTimestamp,
                        XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(m_connection);
    EventPtr event = WaitForEvent(m_connection, deadline, [this](const xcb_generic_event_t& e) {
        if (EventType(e) != XCB_PROPERTY_NOTIFY) return false;
        const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(e);
        return notify.window == m_window && notify.atom == m_atomTimestamp;
    });
    if (!event) return false;
    time = reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->time;
    return true;
}

bool CX11ClipboardReader::Convert(std::uint32_t target, std::uint32_t time, long long deadline,
                                  bool& refused) {
    xcb_convert_selection(m_connection, m_window, m_atomClipboard, target, m_atomProperty, time);
    xcb_flush(m_connection);
    EventPtr event = WaitForEvent(m_connection, deadline, [&](const xcb_generic_event_t& e) {
        if (EventType(e) != XCB_SELECTION_NOTIFY) return false;
        const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(e);
        // Some owners answer with CurrentTime instead of echoing ours.
        return notify.requestor == m_window && notify.selection == m_atomClipboard &&
               notify.target == target && (notify.time == time || notify.time == XCB_CURRENT_TIME);
    });
    if (!event) return false;
    const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
    refused = notify->property != m_atomProperty;
    return true;
}

CX11ClipboardReader::SReading CX11ClipboardReader::FetchProperty(std::uint32_t target,
                                                                 std::size_t prefixBytes,
                                                                 long long deadline) {
    const std::size_t units = std::min<std::size_t>((prefixBytes + 3) / 4, UINT32_MAX);
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(m_connection, 0, m_window, m_atomProperty, XCB_GET_PROPERTY_TYPE_ANY, 0,
                         static_cast<std::uint32_t>(units));
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(m_connection, cookie, nullptr), &std::free);
    xcb_delete_property(m_connection, m_window, m_atomProperty);
    xcb_flush(m_connection);

    SReading reading;
    if (!reply) return reading;
    if (reply->type == m_atomIncr) {
        SkipIncrementalPieces(deadline);
        reading.length = SReading::kUnknownLength;
        return reading;
    }
    if (reply->format != 8) return reading;

    const auto* bytes = static_cast<const unsigned char*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get());
    const bool latin1 = target == XCB_ATOM_STRING && reply->type == XCB_ATOM_STRING;
    std::uint64_t extra = 0;
    for (int i = 0; i < count; ++i) {
        const unsigned char byte = bytes[i];
        if (byte == 0) {
            reading.length = reading.prefix.size();
            return reading;
        }
        // STRING is Latin-1; the rest of the program works in UTF-8.
        if (latin1 && byte >= 0x80) {
            reading.prefix += static_cast<char>(0xc0 | (byte >> 6));
            reading.prefix += static_cast<char>(0x80 | (byte & 0x3f));
            ++extra;
        } else {
            reading.prefix += static_cast<char>(byte);
        }
    }
    // A zero byte beyond the prefix is not looked for: the text is too long for a colour anyway.
    reading.length = static_cast<std::uint64_t>(count) + extra + reply->bytes_after;
    return reading;
}

// Our delete above started the transfer. Some owners (xclip among them) serve nobody else until
// a transfer ends, so leaving it hanging would break pasting elsewhere; we take every piece
// without fetching its bytes (a zero-length read gives just the size) until the empty piece, or
// until the deadline when the owner is too slow.
void CX11ClipboardReader::SkipIncrementalPieces(long long deadline) {
    for (;;) {
        EventPtr event = WaitForEvent(m_connection, deadline, [this](const xcb_generic_event_t& e) {
            if (EventType(e) != XCB_PROPERTY_NOTIFY) return false;
            const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(e);
            return notify.window == m_window && notify.atom == m_atomProperty &&
                   notify.state == XCB_PROPERTY_NEW_VALUE;
        });
        if (!event) return;
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> piece(
            xcb_get_property_reply(m_connection,
                                   xcb_get_property(m_connection, 0, m_window, m_atomProperty,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
                                   nullptr),
            &std::free);
        xcb_delete_property(m_connection, m_window, m_atomProperty);
        xcb_flush(m_connection);
        if (!piece || piece->bytes_after == 0) return;
    }
}

CX11ClipboardReader::SReading CX11ClipboardReader::Read(std::size_t prefixBytes) {
    if (!Available()) return {};
    DropPendingEvents();
    const long long deadline = NowMs() + kDeadlineMs;
    std::uint32_t time = 0;
    if (!RequestTimestamp(time, deadline)) return {};
    for (const std::uint32_t target : {m_atomUtf8, static_cast<std::uint32_t>(XCB_ATOM_STRING)}) {
        bool refused = false;
        if (!Convert(target, time, deadline, refused)) return {};
        if (!refused) return FetchProperty(target, prefixBytes, deadline);
    }
    return {};
}

std::string CX11ClipboardReader::ReadText(std::size_t maxBytes) {
    const std::size_t wanted = maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1;
    SReading reading = Read(wanted);
    // Latin-1 grows into UTF-8, and whole units may bring a few bytes more than asked.
    if (reading.prefix.size() > wanted) reading.prefix.resize(wanted);
    return reading.prefix;
}
