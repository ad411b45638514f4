#include "platform/x11/X11SelectionTransfer.h"

#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdint>

#include "platform/x11/X11Log.h"
#include "platform/x11/Xcb.h"

namespace {

const char* SelectionName(xcb_atom_t selection) {
    return selection == XCB_ATOM_PRIMARY ? "PRIMARY" : "CLIPBOARD";
}

// Whole 32-bit units, which is what the server counts property lengths in.
std::uint32_t Units(std::size_t bytes) {
    return static_cast<std::uint32_t>(std::min<std::size_t>(bytes / 4 + 1, UINT32_MAX));
}

}  // namespace

CX11SelectionTransfer::CX11SelectionTransfer(const SX11TransferContext& context,
                                             xcb_atom_t selection, xcb_timestamp_t time,
                                             std::size_t wanted, EndHandler onEnd)
    : m_context(context),
      m_selection(selection),
      m_time(time),
      m_wanted(wanted),
      m_onEnd(std::move(onEnd)) {
    xcb_connection_t* c = m_context.connection;
    m_window = xcb_generate_id(c);
    const std::uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, m_context.root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &eventMask);
    m_deadline.setSingleShot(true);
    QObject::connect(&m_deadline, &QTimer::timeout, [this] {
        const char* step = m_step == Step::Converting ? "waiting for the conversion"
                           : m_step == Step::Fetching ? "waiting for the property"
                                                      : "taking the text in pieces";
        qCWarning(lcX11Clipboard).nospace()
            << "a read of " << SelectionName(m_selection) << " hit its deadline of "
            << m_context.deadlineMs << " ms " << step << " (request dated " << m_time << ", "
            << m_text.size() << " bytes kept)";
        // What was collected of a text sent in pieces still tells that it is long.
        End(m_text.size() >= m_wanted ? std::move(m_text) : std::string());
    });
    Convert(m_context.utf8);
}

CX11SelectionTransfer::~CX11SelectionTransfer() {
    // xcb keeps a reply nobody asks for in its pending list for good, and walks that list on
    // every later reply: a read superseded while its property was on the way would leave both
    // memory and a slower connection behind.
    if (m_awaitingReply) xcb_discard_reply(m_context.connection, m_sequence);
    xcb_destroy_window(m_context.connection, m_window);
    xcb_flush(m_context.connection);
}

void CX11SelectionTransfer::End(std::string text) {
    m_deadline.stop();
    const EndHandler onEnd = std::move(m_onEnd);
    m_onEnd = nullptr;
    if (onEnd) onEnd(std::move(text));
}

void CX11SelectionTransfer::Convert(xcb_atom_t target) {
    m_step = Step::Converting;
    m_target = target;
    xcb_convert_selection(m_context.connection, m_window, m_selection, target, m_context.property,
                          m_time);
    xcb_flush(m_context.connection);
    m_deadline.start(m_context.deadlineMs);
}

// Asks for the property's first bytes and deletes it right after, which also asks the owner of
// a text sent in pieces for the next piece.
void CX11SelectionTransfer::Fetch(std::size_t wantedBytes) {
    xcb_connection_t* c = m_context.connection;
    const std::uint32_t length = wantedBytes == 0 ? 0 : Units(wantedBytes);
    m_sequence =
        xcb_get_property(c, 0, m_window, m_context.property, XCB_GET_PROPERTY_TYPE_ANY, 0, length)
            .sequence;
    m_awaitingReply = true;
    xcb_delete_property(c, m_window, m_context.property);
    xcb_flush(c);
    m_deadline.start(m_context.deadlineMs);
}

// Pieces beyond what is kept are taken without their bytes: a zero-length read gives just the
// size.
void CX11SelectionTransfer::FetchPiece() {
    m_pieceWaiting = false;
    Fetch(m_complete ? 0 : m_wanted - m_text.size());
}

void CX11SelectionTransfer::OnSelectionNotify(const xcb_selection_notify_event_t& notify) {
    if (m_step != Step::Converting || notify.target != m_target ||
        notify.selection != m_selection) {
        return;
    }
    if (notify.property == m_context.property) {
        m_step = Step::Fetching;
        Fetch(m_wanted);
    } else if (m_target == m_context.utf8) {
        Convert(XCB_ATOM_STRING);  // an owner of Latin-1 text only
    } else {
        qCInfo(lcX11Clipboard) << "the owner of" << SelectionName(m_selection)
                               << "refused it as UTF8_STRING and as STRING";
        End({});
    }
}

void CX11SelectionTransfer::OnPropertyNotify(const xcb_property_notify_event_t& notify) {
    if (m_step == Step::Converting || notify.atom != m_context.property ||
        notify.state != XCB_PROPERTY_NEW_VALUE) {
        return;
    }
    m_pieceWaiting = true;
    if (m_step == Step::Incremental && !m_awaitingReply) FetchPiece();
}

bool CX11SelectionTransfer::PollReply() {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (!xcb_poll_for_reply(m_context.connection, m_sequence, &reply, &error)) return false;
    const auto refusal = XcbTake(error);
    const auto property = XcbTake(static_cast<xcb_get_property_reply_t*>(reply));
    m_awaitingReply = false;
    if (property) {
        HandleReply(*property);
    } else {
        qCWarning(lcX11Clipboard) << "reading the property of a read of"
                                  << SelectionName(m_selection) << "failed with X error"
                                  << (refusal ? refusal->error_code : 0);
        End({});
    }
    return true;
}

void CX11SelectionTransfer::HandleReply(const xcb_get_property_reply_t& reply) {
    // The reply owners give when a text does not fit into one property write: the text then
    // follows in pieces, each written after we delete the previous one, until an empty piece.
    if (m_step == Step::Fetching && reply.type == m_context.incr) {
        // Some owners (xclip among them) serve nobody else until a transfer ends, so the pieces
        // are taken to the end even when none of their bytes are wanted.
        m_step = Step::Incremental;
        if (m_pieceWaiting)
            FetchPiece();
        else
            m_deadline.start(m_context.deadlineMs);
        return;
    }
    if (reply.format != 8 && !(m_step == Step::Incremental && reply.format == 0)) {
        qCInfo(lcX11Clipboard) << "the owner of" << SelectionName(m_selection)
                               << "wrote its text in format" << reply.format << "instead of 8";
        End({});
        return;
    }
    const auto* bytes = static_cast<const unsigned char*>(xcb_get_property_value(&reply));
    const int count = xcb_get_property_value_length(&reply);
    const bool latin1 = m_target == XCB_ATOM_STRING && reply.type == XCB_ATOM_STRING;
    for (int i = 0; i < count && !m_complete; ++i) {
        const unsigned char byte = bytes[i];
        if (byte == 0) {
            m_complete = true;
            break;
        }
        // STRING is Latin-1; the rest of the program works in UTF-8.
        if (latin1 && byte >= 0x80) {
            m_text += static_cast<char>(0xc0 | (byte >> 6));
            m_text += static_cast<char>(0x80 | (byte & 0x3f));
        } else {
            m_text += static_cast<char>(byte);
        }
        if (m_text.size() >= m_wanted) m_complete = true;
    }
    if (m_text.size() > m_wanted) m_text.resize(m_wanted);
    // A plain reply is the whole text; in an incremental transfer, the empty piece ends it.
    if (m_step == Step::Fetching || (count == 0 && reply.bytes_after == 0)) {
        End(std::move(m_text));
    } else if (m_pieceWaiting) {
        FetchPiece();
    }
}
