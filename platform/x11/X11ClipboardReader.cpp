#include "platform/x11/X11ClipboardReader.h"

#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <vector>

#include "platform/x11/X11Log.h"
#include "platform/x11/X11SelectionTransfer.h"
#include "platform/x11/Xcb.h"

namespace {

// How long to wait before trying again to open a connection that could not be opened.
constexpr int kReopenMs = 1000;

}  // namespace

struct CX11ClipboardReader::SRead {
    std::unique_ptr<CX11SelectionTransfer> transfer;  // none when there was no connection
    TextHandler done;
};

// Everything an open connection holds, made whole by Connect or not at all: whatever fails on the
// way closes the connection, and the windows on it go with it.
struct CX11ClipboardReader::SConnection {
    static std::unique_ptr<SConnection> Connect(const char* displayName);

    XcbConnection connection;
    SX11TransferContext transfers;  // what every read on it shares
    std::uint8_t xfixesFirstEvent = 0;
    xcb_atom_t clipboard = XCB_ATOM_NONE;
    xcb_timestamp_t timeClipboard = 0;  // server time of the latest change we know of
    xcb_timestamp_t timePrimary = 0;
    bool changePending = false;
    Owner pendingOwner = Owner::None;
    // Last, so that it goes before the connection whose socket it watches.
    std::unique_ptr<QSocketNotifier> notifier;
};

std::unique_ptr<CX11ClipboardReader::SConnection> CX11ClipboardReader::SConnection::Connect(
    const char* displayName) {
    auto opened = std::make_unique<SConnection>();
    int screenNumber = 0;
    opened->connection.reset(xcb_connect(displayName, &screenNumber));
    xcb_connection_t* c = opened->connection.get();
    if (const int error = xcb_connection_has_error(c)) {
        qCDebug(lcX11Clipboard).nospace()
            << "cannot connect to the X server of " << (displayName ? displayName : "DISPLAY")
            << " (xcb error " << error << ")";
        return nullptr;
    }

    const xcb_screen_t* screen = XcbScreen(c, screenNumber);
    if (!screen) return nullptr;

    const auto version =
        XcbTake(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 1, 0), nullptr));
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!version || !xfixes || !xfixes->present) {
        qCWarning(lcX11Clipboard) << "the X server has no XFIXES: the clipboard is not watched";
        return nullptr;
    }
    opened->xfixesFirstEvent = xfixes->first_event;

    SX11TransferContext& transfers = opened->transfers;
    transfers.connection = c;
    transfers.root = screen->root;
    transfers.deadlineMs = kDeadlineMs;
    opened->clipboard = XcbInternAtom(c, "CLIPBOARD");
    transfers.utf8 = XcbInternAtom(c, "UTF8_STRING");
    transfers.incr = XcbInternAtom(c, "INCR");
    transfers.property = XcbInternAtom(c, "_TINTPOST_SELECTION");
    if (!opened->clipboard || !transfers.utf8 || !transfers.incr || !transfers.property)
        return nullptr;

    // A window that is never mapped: it hears of owner changes, and its property notices give
    // server times for requests (owners such as Qt refuse requests dated before they took the
    // selection).
    const xcb_window_t watchWindow = xcb_generate_id(c);
    const std::uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, watchWindow, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &eventMask);
    const char name[] = "Tintpost clipboard reader";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, watchWindow, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof name - 1, name);
    const std::uint32_t changes = XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE;
    xcb_xfixes_select_selection_input(c, watchWindow, opened->clipboard, changes);
    xcb_xfixes_select_selection_input(c, watchWindow, XCB_ATOM_PRIMARY, changes);
    xcb_flush(c);

    // The first server time: the property notice of the name just written. This waits on the
    // server alone.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
    while (!opened->timeClipboard) {
        const auto event = XcbTake(xcb_poll_for_event(c));
        if (event) {
            if (XcbEventType(*event) == XCB_PROPERTY_NOTIFY) {
                const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event.get());
                opened->timeClipboard = opened->timePrimary = notify->time;
            }
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0 || xcb_connection_has_error(c)) {
            qCWarning(lcX11Clipboard)
                << "the X server gave no time within" << kDeadlineMs << "ms of connecting";
            return nullptr;
        }
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left));
    }
    if (xcb_connection_has_error(c)) return nullptr;
    return opened;
}

CX11ClipboardReader::CX11ClipboardReader(const char* displayName, QObject* parent)
    : QObject(parent),
      m_displayName(displayName ? displayName : ""),
      m_hasDisplayName(displayName != nullptr) {}

CX11ClipboardReader::~CX11ClipboardReader() {
    m_onChange = nullptr;
    m_reads.clear();
    Close();
}

bool CX11ClipboardReader::Available() {
    if (m_conn) {
        if (const int error = xcb_connection_has_error(m_conn->connection.get())) {
            qCWarning(lcX11Clipboard).nospace()
                << "the X11 connection broke (xcb error " << error << "); opening another";
            Close();
        }
    }
    if (!m_conn) Open();
    return m_conn != nullptr;
}

bool CX11ClipboardReader::Open() {
    std::unique_ptr<SConnection> opened =
        SConnection::Connect(m_hasDisplayName ? m_displayName.c_str() : nullptr);
    if (!opened) return false;
    opened->notifier = std::make_unique<QSocketNotifier>(
        xcb_get_file_descriptor(opened->connection.get()), QSocketNotifier::Read);
    connect(opened->notifier.get(), &QSocketNotifier::activated, this,
            &CX11ClipboardReader::OnReadable);
    m_conn = std::move(opened);
    // The changes made while the connection was down went to nobody: the owner of now is told
    // of as a change, from the event loop, so that the last of them is never lost.
    if (m_openedBefore) {
        qCInfo(lcX11Clipboard) << "the X11 connection is open again";
        QTimer::singleShot(0, this, [this] {
            if (m_onChange && Available()) m_onChange(CurrentOwner());
        });
    }
    m_openedBefore = true;
    return true;
}

void CX11ClipboardReader::Close() {
    // The transfers go while their connection still exists, to take their windows with them;
    // the reads end only once it is closed, as their handlers may already open the next one.
    for (auto& [id, read] : m_reads) read->transfer.reset();
    m_conn.reset();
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
    qCDebug(lcX11Clipboard) << "no X11 connection; trying again in" << kReopenMs << "ms";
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

CX11ClipboardReader::Owner CX11ClipboardReader::OwnerOf(std::uint32_t window) const {
    if (window == 0) return Owner::None;
    return IsOursWindow(window) ? Owner::Ours : Owner::Other;
}

CX11ClipboardReader::Owner CX11ClipboardReader::CurrentOwner() {
    if (!Available()) return Owner::None;
    xcb_connection_t* c = m_conn->connection.get();
    const auto reply = XcbTake(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_conn->clipboard), nullptr));
    // Waiting for the reply may have queued events that the notifier will not announce again.
    QTimer::singleShot(0, this, &CX11ClipboardReader::OnReadable);
    return reply ? OwnerOf(reply->owner) : Owner::None;
}

int CX11ClipboardReader::Read(Selection selection, std::size_t maxBytes, TextHandler done) {
    const bool available = Available();
    const int id = m_nextId++;
    auto read = std::make_unique<SRead>();
    read->done = std::move(done);
    SRead& r = *read;
    m_reads.emplace(id, std::move(read));
    if (!available) {
        QTimer::singleShot(0, this, [this, id] { Finish(id, {}); });
        return id;
    }
    const bool clipboard = selection == Selection::Clipboard;
    r.transfer = std::make_unique<CX11SelectionTransfer>(
        m_conn->transfers,
        clipboard ? m_conn->clipboard : static_cast<xcb_atom_t>(XCB_ATOM_PRIMARY),
        clipboard ? m_conn->timeClipboard : m_conn->timePrimary,
        maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1,
        [this, id](std::string text) { Finish(id, std::move(text)); });
    return id;
}

void CX11ClipboardReader::Cancel(int id) {
    m_reads.erase(id);
}

void CX11ClipboardReader::Finish(int id, std::string text) {
    const auto it = m_reads.find(id);
    if (it == m_reads.end()) return;
    const TextHandler done = std::move(it->second->done);
    m_reads.erase(it);
    if (done) done(std::move(text));
}

CX11SelectionTransfer* CX11ClipboardReader::FindByWindow(std::uint32_t window) {
    for (auto& [id, read] : m_reads) {
        if (read->transfer && read->transfer->Window() == window) return read->transfer.get();
    }
    return nullptr;
}

void CX11ClipboardReader::OnReadable() {
    // Any handler a read's end runs may close the connection, and open the next one.
    for (bool progressed = true; progressed && m_conn;) {
        progressed = false;
        while (m_conn) {
            const auto event = XcbTake(xcb_poll_for_event(m_conn->connection.get()));
            if (!event) break;
            HandleEvent(event.get());
            progressed = true;
        }
        std::vector<int> waiting;
        for (const auto& [id, read] : m_reads) {
            if (read->transfer && read->transfer->AwaitsReply()) waiting.push_back(id);
        }
        for (int id : waiting) {
            const auto it = m_reads.find(id);
            if (it == m_reads.end() || !it->second->transfer) continue;
            if (it->second->transfer->PollReply()) progressed = true;
        }
    }
    if (!m_conn) return;
    if (const int error = xcb_connection_has_error(m_conn->connection.get())) {
        qCWarning(lcX11Clipboard).nospace()
            << "the X11 connection broke (xcb error " << error << "); opening another";
        Close();
        if (!Available()) ScheduleReopen();
        return;
    }
    if (m_conn->changePending) {
        m_conn->changePending = false;
        if (m_onChange) m_onChange(m_conn->pendingOwner);
    }
}

void CX11ClipboardReader::HandleEvent(const void* raw) {
    const auto& event = *static_cast<const xcb_generic_event_t*>(raw);
    const std::uint8_t type = XcbEventType(event);
    if (type == m_conn->xfixesFirstEvent + XCB_XFIXES_SELECTION_NOTIFY) {
        const auto& notify = *static_cast<const xcb_xfixes_selection_notify_event_t*>(raw);
        if (notify.selection == XCB_ATOM_PRIMARY) {
            m_conn->timePrimary = notify.timestamp;
        } else if (notify.selection == m_conn->clipboard) {
            m_conn->timeClipboard = notify.timestamp;
            // Only the last change of a turn is reported; reads of the ones before would be
            // superseded anyway.
            m_conn->changePending = true;
            m_conn->pendingOwner = OwnerOf(notify.owner);
        }
        return;
    }
    if (type == XCB_SELECTION_NOTIFY) {
        const auto& notify = *static_cast<const xcb_selection_notify_event_t*>(raw);
        if (CX11SelectionTransfer* transfer = FindByWindow(notify.requestor))
            transfer->OnSelectionNotify(notify);
        return;
    }
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto& notify = *static_cast<const xcb_property_notify_event_t*>(raw);
        if (CX11SelectionTransfer* transfer = FindByWindow(notify.window))
            transfer->OnPropertyNotify(notify);
    }
}
