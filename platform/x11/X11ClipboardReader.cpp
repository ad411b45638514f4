#include "platform/x11/X11ClipboardReader.h"

#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <xcb/xfixes.h>

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/x11/Xcb.h"

namespace {

// The reply owners give when a text does not fit into one property write: the text then follows
// in pieces, each written after we delete the previous one, until an empty piece ends it.
constexpr char kIncr[] = "INCR";
// How long to wait before trying again to open a connection that could not be opened.
constexpr int kReopenMs = 1000;

// Whole 32-bit units, which is what the server counts property lengths in.
std::uint32_t Units(std::size_t bytes) {
    return static_cast<std::uint32_t>(std::min<std::size_t>(bytes / 4 + 1, UINT32_MAX));
}

}  // namespace

struct CX11ClipboardReader::SRead {
    enum class Step { Converting, Fetching, Incremental };
    int id = 0;
    xcb_window_t window = 0;
    xcb_atom_t selection = 0;
    xcb_atom_t target = 0;
    std::uint32_t time = 0;
    std::size_t wanted = 0;  // bytes, one past what the caller asked for
    Step step = Step::Converting;
    bool pendingReply = false;
    unsigned int sequence = 0;
    // A piece announced while the reply about the previous one was still on its way.
    bool pieceWaiting = false;
    bool complete = false;  // a zero byte or wanted bytes seen: nothing more to keep
    std::string text;
    TextHandler done;
    QTimer* deadline = nullptr;
};

CX11ClipboardReader::CX11ClipboardReader(const char* displayName, QObject* parent)
    : QObject(parent),
      m_displayName(displayName ? displayName : ""),
      m_bHasDisplayName(displayName != nullptr) {}

CX11ClipboardReader::~CX11ClipboardReader() {
    m_onChange = nullptr;
    for (auto& [id, read] : m_reads) delete read->deadline;
    m_reads.clear();
    Close();
}

bool CX11ClipboardReader::Available() {
    if (m_connection && xcb_connection_has_error(m_connection)) Close();
    if (!m_connection && !Open()) Close();
    return m_connection != nullptr;
}

bool CX11ClipboardReader::Open() {
    int screenNumber = 0;
    m_connection = xcb_connect(m_bHasDisplayName ? m_displayName.c_str() : nullptr, &screenNumber);
    if (xcb_connection_has_error(m_connection)) return false;

    const xcb_screen_t* screen = XcbScreen(m_connection, screenNumber);
    if (!screen) return false;
    const xcb_window_t root = screen->root;

    const auto version = XcbTake(xcb_xfixes_query_version_reply(
        m_connection, xcb_xfixes_query_version(m_connection, 1, 0), nullptr));
    const xcb_query_extension_reply_t* xfixes =
        xcb_get_extension_data(m_connection, &xcb_xfixes_id);
    if (!version || !xfixes || !xfixes->present) return false;
    m_xfixesFirstEvent = xfixes->first_event;

    m_atomClipboard = XcbInternAtom(m_connection, "CLIPBOARD");
    m_atomUtf8 = XcbInternAtom(m_connection, "UTF8_STRING");
    m_atomIncr = XcbInternAtom(m_connection, kIncr);
    m_atomProperty = XcbInternAtom(m_connection, "_TINTPOST_SELECTION");
    if (!m_atomClipboard || !m_atomUtf8 || !m_atomIncr || !m_atomProperty) return false;

    // A window that is never mapped: it hears of owner changes, and its property notices give
    // server times for requests (owners such as Qt refuse requests dated before they took the
    // selection).
    m_watchWindow = xcb_generate_id(m_connection);
    const std::uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_watchWindow, root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &eventMask);
    const char name[] = "Tintpost clipboard reader";
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_watchWindow, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, sizeof name - 1, name);
    const std::uint32_t changes = XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE;
    xcb_xfixes_select_selection_input(m_connection, m_watchWindow, m_atomClipboard, changes);
    xcb_xfixes_select_selection_input(m_connection, m_watchWindow, XCB_ATOM_PRIMARY, changes);
    xcb_flush(m_connection);

    // The first server time: the property notice of the name just written. This waits on the
    // server alone.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
    while (!m_timeClipboard) {
        const auto event = XcbTake(xcb_poll_for_event(m_connection));
        if (event) {
            if (XcbEventType(*event) == XCB_PROPERTY_NOTIFY) {
                const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event.get());
                m_timeClipboard = m_timePrimary = notify->time;
            }
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0 || xcb_connection_has_error(m_connection)) return false;
        pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left));
    }

    m_notifier =
        new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CX11ClipboardReader::OnReadable);
    if (xcb_connection_has_error(m_connection)) return false;
    // The changes made while the connection was down went to nobody: the owner of now is told
    // of as a change, from the event loop, so that the last of them is never lost.
    if (m_bOpenedBefore) {
        QTimer::singleShot(0, this, [this] {
            if (m_onChange && Available()) m_onChange(OwnsClipboard());
        });
    }
    m_bOpenedBefore = true;
    return true;
}

void CX11ClipboardReader::Close() {
    delete m_notifier;
    m_notifier = nullptr;
    if (m_connection) xcb_disconnect(m_connection);
    m_connection = nullptr;
    m_watchWindow = 0;
    m_timeClipboard = m_timePrimary = 0;
    m_bChangePending = false;
    // Reads in flight lost their windows with the connection.
    std::vector<int> ids;
    for (const auto& [id, read] : m_reads) ids.push_back(id);
    for (int id : ids) Finish(id, {});
}

// Only a watch needs the connection between reads; a read opens it itself. The timer runs only
// while the server refuses us.
void CX11ClipboardReader::ScheduleReopen() {
    if (!m_onChange) return;
    if (!m_reopenTimer) {
        m_reopenTimer = new QTimer(this);
        m_reopenTimer->setSingleShot(true);
        connect(m_reopenTimer, &QTimer::timeout, this, [this] {
            if (!Available()) ScheduleReopen();
        });
    }
    m_reopenTimer->start(kReopenMs);
}

void CX11ClipboardReader::Watch(ChangeHandler onChange) {
    m_onChange = std::move(onChange);
    if (!Available()) ScheduleReopen();
}

bool CX11ClipboardReader::IsOursWindow(std::uint32_t window) const {
    xcb_connection_t* gui = QtXcbConnection();
    if (!gui || window == 0) return false;
    // Every resource a client creates carries that client's id base.
    const xcb_setup_t* setup = xcb_get_setup(gui);
    return (window & ~setup->resource_id_mask) == setup->resource_id_base;
}

bool CX11ClipboardReader::OwnsClipboard() {
    if (!Available()) return false;
    const auto reply = XcbTake(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, m_atomClipboard), nullptr));
    // Waiting for the reply may have queued events that the notifier will not announce again.
    QTimer::singleShot(0, this, &CX11ClipboardReader::OnReadable);
    return reply && IsOursWindow(reply->owner);
}

int CX11ClipboardReader::Read(Selection selection, std::size_t maxBytes, TextHandler done) {
    const bool available = Available();
    const int id = m_nextId++;
    auto read = std::make_unique<SRead>();
    read->id = id;
    read->done = std::move(done);
    read->wanted = maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1;
    SRead& r = *read;
    m_reads.emplace(id, std::move(read));
    if (!available) {
        QTimer::singleShot(0, this, [this, id] { Finish(id, {}); });
        return id;
    }
    r.selection = selection == Selection::Clipboard ? m_atomClipboard
                                                    : static_cast<std::uint32_t>(XCB_ATOM_PRIMARY);
    r.time = selection == Selection::Clipboard ? m_timeClipboard : m_timePrimary;
    r.window = xcb_generate_id(m_connection);
    const std::uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, r.window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &eventMask);
    r.deadline = new QTimer(this);
    r.deadline->setSingleShot(true);
    connect(r.deadline, &QTimer::timeout, this, [this, id] {
        const auto it = m_reads.find(id);
        if (it == m_reads.end()) return;
        // What was collected of a text sent in pieces still tells that it is long.
        SRead& late = *it->second;
        Finish(id, late.text.size() >= late.wanted ? late.text : std::string());
    });
    Convert(r, m_atomUtf8);
    return id;
}

void CX11ClipboardReader::Cancel(int id) {
    const auto it = m_reads.find(id);
    if (it == m_reads.end()) return;
    std::unique_ptr<SRead> read = std::move(it->second);
    m_reads.erase(it);
    delete read->deadline;
    if (m_connection && read->window) {
        xcb_destroy_window(m_connection, read->window);
        xcb_flush(m_connection);
    }
}

void CX11ClipboardReader::Finish(int id, std::string text) {
    const auto it = m_reads.find(id);
    if (it == m_reads.end()) return;
    TextHandler done = std::move(it->second->done);
    Cancel(id);
    if (done) done(std::move(text));
}

void CX11ClipboardReader::ArmDeadline(SRead& read) {
    read.deadline->start(kDeadlineMs);
}

void CX11ClipboardReader::Convert(SRead& read, std::uint32_t target) {
    read.step = SRead::Step::Converting;
    read.target = target;
    xcb_convert_selection(m_connection, read.window, read.selection, target, m_atomProperty,
                          read.time);
    xcb_flush(m_connection);
    ArmDeadline(read);
}

// Asks for the property's first bytes and deletes it right after, which also asks the owner of
// a text sent in pieces for the next piece.
void CX11ClipboardReader::Fetch(SRead& read, std::size_t wantedBytes) {
    const std::uint32_t length = wantedBytes == 0 ? 0 : Units(wantedBytes);
    read.sequence = xcb_get_property(m_connection, 0, read.window, m_atomProperty,
                                     XCB_GET_PROPERTY_TYPE_ANY, 0, length)
                        .sequence;
    read.pendingReply = true;
    xcb_delete_property(m_connection, read.window, m_atomProperty);
    xcb_flush(m_connection);
    ArmDeadline(read);
}

CX11ClipboardReader::SRead* CX11ClipboardReader::FindByWindow(std::uint32_t window) {
    for (auto& [id, read] : m_reads) {
        if (read->window == window) return read.get();
    }
    return nullptr;
}

void CX11ClipboardReader::OnReadable() {
    if (!m_connection) return;
    for (bool progressed = true; progressed && m_connection;) {
        progressed = false;
        while (m_connection) {
            const auto event = XcbTake(xcb_poll_for_event(m_connection));
            if (!event) break;
            HandleEvent(event.get());
            progressed = true;
        }
        std::vector<int> waiting;
        for (const auto& [id, read] : m_reads) {
            if (read->pendingReply) waiting.push_back(id);
        }
        for (int id : waiting) {
            const auto it = m_reads.find(id);
            if (it == m_reads.end() || !m_connection) continue;
            void* reply = nullptr;
            xcb_generic_error_t* error = nullptr;
            if (!xcb_poll_for_reply(m_connection, it->second->sequence, &reply, &error)) continue;
            const auto refusal = XcbTake(error);
            const auto property = XcbTake(static_cast<xcb_get_property_reply_t*>(reply));
            it->second->pendingReply = false;
            progressed = true;
            if (!property) {
                Finish(id, {});
                continue;
            }
            HandleReply(*it->second, *property);
        }
    }
    if (m_connection && xcb_connection_has_error(m_connection)) {
        Close();
        if (!Available()) ScheduleReopen();
        return;
    }
    if (m_bChangePending) {
        m_bChangePending = false;
        if (m_onChange) m_onChange(m_bPendingOurs);
    }
}

void CX11ClipboardReader::HandleEvent(const void* raw) {
    const auto& event = *static_cast<const xcb_generic_event_t*>(raw);
    const std::uint8_t type = XcbEventType(event);
    if (type == m_xfixesFirstEvent + XCB_XFIXES_SELECTION_NOTIFY) {
        const auto& notify = *static_cast<const xcb_xfixes_selection_notify_event_t*>(raw);
        if (notify.selection == XCB_ATOM_PRIMARY) {
            m_timePrimary = notify.timestamp;
        } else if (notify.selection == m_atomClipboard) {
            m_timeClipboard = notify.timestamp;
            // Only the last change of a turn is reported; reads of the ones before would be
            // superseded anyway.
            m_bChangePending = true;
            m_bPendingOurs = IsOursWindow(notify.owner);
        }
        return;
    }
    if (type == XCB_SELECTION_NOTIFY) {
        const auto& notify = *static_cast<const xcb_selection_notify_event_t*>(raw);
        SRead* read = FindByWindow(notify.requestor);
        if (!read || read->step != SRead::Step::Converting || notify.target != read->target ||
            notify.selection != read->selection) {
            return;
        }
        if (notify.property == m_atomProperty) {
            read->step = SRead::Step::Fetching;
            Fetch(*read, read->wanted);
        } else if (read->target == m_atomUtf8) {
            Convert(*read, XCB_ATOM_STRING);  // an owner of Latin-1 text only
        } else {
            Finish(read->id, {});
        }
        return;
    }
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto& notify = *static_cast<const xcb_property_notify_event_t*>(raw);
        SRead* read = FindByWindow(notify.window);
        if (!read || read->step == SRead::Step::Converting || notify.atom != m_atomProperty ||
            notify.state != XCB_PROPERTY_NEW_VALUE) {
            return;
        }
        read->pieceWaiting = true;
        if (read->step == SRead::Step::Incremental && !read->pendingReply) FetchPiece(*read);
    }
}

// Pieces beyond what is kept are taken without their bytes: a zero-length read gives just the
// size.
void CX11ClipboardReader::FetchPiece(SRead& read) {
    read.pieceWaiting = false;
    Fetch(read, read.complete ? 0 : read.wanted - read.text.size());
}

void CX11ClipboardReader::HandleReply(SRead& read, const xcb_get_property_reply_t& reply) {
    const int id = read.id;
    if (read.step == SRead::Step::Fetching && reply.type == m_atomIncr) {
        // Some owners (xclip among them) serve nobody else until a transfer ends, so the pieces
        // are taken to the end even when none of their bytes are wanted.
        read.step = SRead::Step::Incremental;
        read.pieceWaiting ? FetchPiece(read) : ArmDeadline(read);
        return;
    }
    if (reply.format != 8 && !(read.step == SRead::Step::Incremental && reply.format == 0)) {
        Finish(id, {});
        return;
    }
    const auto* bytes = static_cast<const unsigned char*>(xcb_get_property_value(&reply));
    const int count = xcb_get_property_value_length(&reply);
    const bool latin1 = read.target == XCB_ATOM_STRING && reply.type == XCB_ATOM_STRING;
    for (int i = 0; i < count && !read.complete; ++i) {
        const unsigned char byte = bytes[i];
        if (byte == 0) {
            read.complete = true;
            break;
        }
        // STRING is Latin-1; the rest of the program works in UTF-8.
        if (latin1 && byte >= 0x80) {
            read.text += static_cast<char>(0xc0 | (byte >> 6));
            read.text += static_cast<char>(0x80 | (byte & 0x3f));
        } else {
            read.text += static_cast<char>(byte);
        }
        if (read.text.size() >= read.wanted) read.complete = true;
    }
    if (read.text.size() > read.wanted) read.text.resize(read.wanted);
    if (read.step == SRead::Step::Fetching) {
        Finish(id, std::move(read.text));
    } else if (count == 0 && reply.bytes_after == 0) {
        Finish(id, std::move(read.text));  // the empty piece that ends a transfer
    } else if (read.pieceWaiting) {
        FetchPiece(read);
    }
}
