#include "platform/wayland/DataControl.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>
#include <wayland-client.h>

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "ext-data-control-v1-client-protocol.h"
#include "platform/wayland/WaylandLog.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

namespace {

// How long to wait before trying again to open a connection that could not be opened.
constexpr int kReopenMs = 1000;
// Enough for any real offer; a client that names thousands of types costs no more than this.
constexpr std::size_t kMaxTypes = 64;
// What our own selections offer: the types every reader asks for text by.
constexpr const char* kOfferedTypes[] = {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING",
                                         "STRING", "TEXT"};

// The two protocols share their opcodes and signatures; the requests are made with the ext
// protocol's opcodes and the interfaces of whichever is bound.
static_assert(EXT_DATA_CONTROL_MANAGER_V1_CREATE_DATA_SOURCE ==
              ZWLR_DATA_CONTROL_MANAGER_V1_CREATE_DATA_SOURCE);
static_assert(EXT_DATA_CONTROL_MANAGER_V1_GET_DATA_DEVICE ==
              ZWLR_DATA_CONTROL_MANAGER_V1_GET_DATA_DEVICE);
static_assert(EXT_DATA_CONTROL_DEVICE_V1_SET_SELECTION ==
              ZWLR_DATA_CONTROL_DEVICE_V1_SET_SELECTION);
static_assert(EXT_DATA_CONTROL_SOURCE_V1_OFFER == ZWLR_DATA_CONTROL_SOURCE_V1_OFFER);
static_assert(EXT_DATA_CONTROL_SOURCE_V1_DESTROY == ZWLR_DATA_CONTROL_SOURCE_V1_DESTROY);
static_assert(EXT_DATA_CONTROL_OFFER_V1_RECEIVE == ZWLR_DATA_CONTROL_OFFER_V1_RECEIVE);
static_assert(EXT_DATA_CONTROL_OFFER_V1_DESTROY == ZWLR_DATA_CONTROL_OFFER_V1_DESTROY);

// The events of either protocol's objects, in the order of their opcodes. Every argument of them
// is a pointer or an int in both, so one set of handlers serves both.
struct SDeviceEvents {
    // libwayland calls the handler at the index of the event's opcode, so a member moved or
    // inserted here would receive another event's arguments.
    void (*dataOffer)(void* data, wl_proxy* device, wl_proxy* offer);
    // A null offer means that the selection was cleared.
    void (*selection)(void* data, wl_proxy* device, wl_proxy* offer);
    void (*finished)(void* data, wl_proxy* device);
    void (*primarySelection)(void* data, wl_proxy* device, wl_proxy* offer);
};
struct SSourceEvents {
    // The descriptor belongs to the handler, which has to close it.
    void (*send)(void* data, wl_proxy* source, const char* mimeType, int32_t fd);
    void (*cancelled)(void* data, wl_proxy* source);
};
struct SOfferEvents {
    void (*offer)(void* data, wl_proxy* offer, const char* mimeType);
};
// Equal sizes prove an equal number of handlers, four pointers for a device; their order and
// argument types are not checked by this and must be compared by hand when a protocol header
// changes.
static_assert(sizeof(SDeviceEvents) == sizeof(ext_data_control_device_v1_listener));
static_assert(sizeof(SDeviceEvents) == sizeof(zwlr_data_control_device_v1_listener));
static_assert(sizeof(SSourceEvents) == sizeof(ext_data_control_source_v1_listener));
static_assert(sizeof(SSourceEvents) == sizeof(zwlr_data_control_source_v1_listener));
static_assert(sizeof(SOfferEvents) == sizeof(ext_data_control_offer_v1_listener));
static_assert(sizeof(SOfferEvents) == sizeof(zwlr_data_control_offer_v1_listener));

// libwayland keeps the pointer to the table and does not copy it, so events must outlive the
// proxy; the tables passed here are static. The data pointer comes back as the first argument of
// each handler.
template <class Events>
void Listen(wl_proxy* proxy, const Events& events, void* data) {
    wl_proxy_add_listener(proxy, reinterpret_cast<void (**)(void)>(const_cast<Events*>(&events)),
                          data);
}

// The client library's object types are opaque views of wl_proxy, so one pointer type can hold the
// objects of both protocols.
wl_proxy* AsProxy(void* object) {
    return static_cast<wl_proxy*>(object);
}

// Sends the destructor request and frees the proxy in one step, so the compositor lets go of the
// object too. Close uses plain wl_proxy_destroy instead, as its connection is about to end.
void Destroy(wl_proxy* proxy, std::uint32_t destructor) {
    wl_proxy_marshal_flags(proxy, destructor, nullptr, wl_proxy_get_version(proxy),
                           WL_MARSHAL_FLAG_DESTROY);
}

// Writes our own small text to a reader without waiting for it, and without the SIGPIPE a
// reader that closed its end first would otherwise end the program with.
void WriteWithoutWaiting(int fd, std::string_view text) {
    // Set before the first write: on a blocking pipe a slow reader would hold up the GUI thread.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    sigset_t pipeSignal;
    sigset_t previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    // SIGPIPE from a write is sent to the writing thread, so blocking it in this thread is enough
    // to keep it pending until it can be taken back below.
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    sigset_t pending;
    sigpending(&pending);
    // A SIGPIPE already pending was not raised by these writes and has to be left for whoever
    // expects it.
    const bool pendingBefore = sigismember(&pending, SIGPIPE) == 1;
    while (!text.empty()) {
        // A write may take only part. With 100000 bytes and an empty pipe of 65536, the first
        // write takes 65536, the remaining 34464 are tried again, and that write fails with EAGAIN
        // and ends the loop.
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the reader went, or its pipe is full: it gets what fitted
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    if (!pendingBefore) {
        // A zero timeout makes sigtimedwait a poll: it removes a pending SIGPIPE and fails at once
        // when there is none, which ends the loop.
        const timespec now{};
        while (sigtimedwait(&pipeSignal, nullptr, &now) == SIGPIPE) {
        }
    }
    // Must come after the pending signal is taken, or unblocking would deliver it.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

// The interface passed when an object is made tells libwayland how to decode its events, so the
// members of one entry must all come from the same protocol.
struct CDataControl::SProtocol {
    const wl_interface* manager;
    const wl_interface* device;
    const wl_interface* source;
    const wl_interface* offer;
};

// The handlers the compositor's events reach, each handing over to the watcher.
struct CDataControl::SListeners {
    static constexpr SProtocol kExt{
        &ext_data_control_manager_v1_interface, &ext_data_control_device_v1_interface,
        &ext_data_control_source_v1_interface, &ext_data_control_offer_v1_interface};
    static constexpr SProtocol kWlr{
        &zwlr_data_control_manager_v1_interface, &zwlr_data_control_device_v1_interface,
        &zwlr_data_control_source_v1_interface, &zwlr_data_control_offer_v1_interface};

    static CDataControl& Of(void* data) { return *static_cast<CDataControl*>(data); }

    static constexpr wl_registry_listener kRegistry{
        [](void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t) {
            Of(data).OnGlobal(name, interface);
        },
        [](void* data, wl_registry*, std::uint32_t name) {
            CDataControl& self = Of(data);
            // The seat or the manager in use gone: what is bound no longer works.
            if (self.m_device && (name == self.m_seatName || name == self.m_managerName))
                self.m_lost = true;
        }};
    static constexpr wl_callback_listener kSync{
        [](void* data, wl_callback* callback, std::uint32_t) {
            CDataControl& self = Of(data);
            wl_callback_destroy(callback);
            self.m_sync = nullptr;
            if (!self.m_device) {
                self.OnGlobalsDone();
            } else {
                self.m_joined = true;
            }
        }};
    static constexpr SOfferEvents kOffer{[](void* data, wl_proxy* offer, const char* mimeType) {
        auto& types = Of(data).m_offers[offer];
        if (types.size() < kMaxTypes) types.emplace_back(mimeType);
    }};
    static constexpr SDeviceEvents kDevice{
        [](void* data, wl_proxy*, wl_proxy* offer) {
            Of(data).m_offers.emplace(offer, std::vector<std::string>());
            Listen(offer, kOffer, data);
        },
        [](void* data, wl_proxy*, wl_proxy* offer) { Of(data).OnSelection(offer); },
        [](void* data, wl_proxy*) { Of(data).m_lost = true; },
        // The primary selection is not watched; its offers are let go at once.
        [](void* data, wl_proxy*, wl_proxy* offer) {
            if (offer) Of(data).DropOffer(offer);
        }};
    static constexpr SSourceEvents kSource{
        [](void* data, wl_proxy* source, const char*, int32_t fd) { Of(data).OnSend(source, fd); },
        [](void* data, wl_proxy* source) {
            CDataControl& self = Of(data);
            self.m_sources.erase(source);
            Destroy(source, EXT_DATA_CONTROL_SOURCE_V1_DESTROY);
        }};
};

// The names come from the generated interfaces, the same strings that the registry's announcements
// are compared with.
const char* DataControlManagerName(DataControlProtocol protocol) {
    switch (protocol) {
        case DataControlProtocol::Ext:
            return ext_data_control_manager_v1_interface.name;
        case DataControlProtocol::Wlr:
            return zwlr_data_control_manager_v1_interface.name;
        case DataControlProtocol::None:
            break;
    }
    return "";
}

CDataControl::CDataControl(QObject* parent) : QObject(parent) {}

CDataControl::~CDataControl() {
    m_onSelection = nullptr;
    m_closedForGood = true;
    Close();
}

void CDataControl::Watch(std::size_t maxBytes, SelectionHandler onSelection) {
    m_maxBytes = maxBytes;
    m_onSelection = std::move(onSelection);
    m_joined = false;
    if (!Open()) {
        Close();
        qCInfo(lcWayland) << "no Wayland compositor to connect to";
    }
}

// Expects the connection members to be empty, so Lost and its timer call Close before it. True
// means that a compositor was reached; whether it offers data control is known only when the sync
// answer arrives.
bool CDataControl::Open() {
    m_display = wl_display_connect(nullptr);
    if (!m_display) return false;
    m_registry = AsProxy(wl_display_get_registry(m_display));
    wl_registry_add_listener(reinterpret_cast<wl_registry*>(m_registry), &SListeners::kRegistry,
                             this);
    // Its answer comes after every global of now has been announced.
    m_sync = AsProxy(wl_display_sync(m_display));
    wl_callback_add_listener(reinterpret_cast<wl_callback*>(m_sync), &SListeners::kSync, this);
    const int fd = wl_display_get_fd(m_display);
    m_readNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &CDataControl::OnReadable);
    m_writeNotifier = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    // A socket is writable nearly all the time, so this notifier would wake the loop without end
    // if it were left on; Flush enables it while output is held back.
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &CDataControl::Flush);
    // The registry and sync requests sit in libwayland's buffer until flushed, and without them no
    // answer would come to wake the read notifier.
    Flush();
    return m_display != nullptr;
}

void CDataControl::Close() {
    m_reader.Cancel();
    // This may run inside a notifier's own signal.
    for (QSocketNotifier* notifier : {m_readNotifier, m_writeNotifier}) {
        if (!notifier) continue;
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    m_readNotifier = m_writeNotifier = nullptr;
    if (m_display) {
        // The compositor forgets our objects with the connection; here they only need freeing.
        for (auto& [offer, types] : m_offers) wl_proxy_destroy(offer);
        for (auto& [source, text] : m_sources) wl_proxy_destroy(source);
        for (wl_proxy* proxy : {m_device, m_manager, m_seat, m_sync, m_registry}) {
            if (proxy) wl_proxy_destroy(proxy);
        }
        wl_display_disconnect(m_display);
    }
    m_offers.clear();
    m_sources.clear();
    m_selection = m_device = m_manager = m_seat = m_sync = m_registry = nullptr;
    m_display = nullptr;
    m_protocol = nullptr;
    m_seatName = m_extName = m_wlrName = m_managerName = 0;
    m_lost = m_notOffered = false;
}

// The watch goes on with a new connection; the timer runs only while none can be had.
void CDataControl::Lost() {
    const int error = m_display ? wl_display_get_error(m_display) : 0;
    qCWarning(lcWayland).nospace()
        << "the Wayland connection broke (" << (error ? std::strerror(error) : "lost")
        << "); opening another";
    Close();
    if (m_closedForGood || !m_onSelection) return;
    m_reopened = true;
    m_joined = false;
    if (Open()) {
        qCInfo(lcWayland) << "the Wayland connection is open again";
        return;
    }
    Close();
    qCDebug(lcWayland) << "no Wayland connection; trying again in" << kReopenMs << "ms";
    if (!m_reopenTimer) {
        m_reopenTimer = new QTimer(this);
        m_reopenTimer->setSingleShot(true);
        connect(m_reopenTimer, &QTimer::timeout, this, [this] {
            if (!Open()) {
                Close();
                m_reopenTimer->start(kReopenMs);
            } else {
                qCInfo(lcWayland) << "the Wayland connection is open again";
            }
        });
    }
    m_reopenTimer->start(kReopenMs);
}

void CDataControl::Flush() {
    if (!m_display) return;
    if (wl_display_flush(m_display) >= 0) {
        m_writeNotifier->setEnabled(false);
    } else if (errno == EAGAIN) {
        m_writeNotifier->setEnabled(true);  // the rest goes once the socket takes it
    } else {
        m_lost = true;
    }
    if (m_lost) QTimer::singleShot(0, this, &CDataControl::AfterDispatch);
}

void CDataControl::OnReadable() {
    if (!m_display) return;
    bool failed = false;
    while (!failed && wl_display_prepare_read(m_display) != 0)
        failed = wl_display_dispatch_pending(m_display) < 0;
    // The socket is read without waiting: a wake-up with nothing to read reads nothing.
    if (!failed) failed = wl_display_read_events(m_display) < 0;
    if (!failed) failed = wl_display_dispatch_pending(m_display) < 0;
    m_lost = m_lost || failed;
    AfterDispatch();
    Flush();
}

// What the handlers found out is acted upon here, outside libwayland's dispatch.
void CDataControl::AfterDispatch() {
    if (!m_display) return;
    if (m_notOffered) {
        qCInfo(lcWayland) << "the compositor offers no data control; the clipboard is "
                             "XWayland's bridge alone";
        m_closedForGood = true;
        Close();
    } else if (m_lost || wl_display_get_error(m_display) != 0) {
        Lost();
    }
}

// Only records names, since the order of announcements is not fixed and the choice needs all of
// them. A name of 0 stands for not announced, and of several seats the first is kept.
void CDataControl::OnGlobal(std::uint32_t name, const char* interface) {
    const std::string_view what(interface);
    if (what == wl_seat_interface.name && m_seatName == 0) {
        m_seatName = name;
    } else if (what == SListeners::kExt.manager->name) {
        m_extName = name;
    } else if (what == SListeners::kWlr.manager->name) {
        m_wlrName = name;
    }
}

void CDataControl::OnGlobalsDone() {
    const SProtocol* protocol = m_extName   ? &SListeners::kExt
                                : m_wlrName ? &SListeners::kWlr
                                            : nullptr;
    if (!protocol || m_seatName == 0) {
        m_notOffered = true;
        return;
    }
    auto* registry = reinterpret_cast<wl_registry*>(m_registry);
    // Version 1 of both is all we use: no primary selection from zwlr's second.
    m_protocol = protocol;
    m_seat = AsProxy(wl_registry_bind(registry, m_seatName, &wl_seat_interface, 1));
    m_managerName = protocol == &SListeners::kExt ? m_extName : m_wlrName;
    m_manager = AsProxy(wl_registry_bind(registry, m_managerName, protocol->manager, 1));
    m_device = wl_proxy_marshal_flags(m_manager, EXT_DATA_CONTROL_MANAGER_V1_GET_DATA_DEVICE,
                                      protocol->device, wl_proxy_get_version(m_manager), 0, nullptr,
                                      m_seat);
    Listen(m_device, SListeners::kDevice, this);
    // The selection of now comes right after the device, as the protocols say; KWin sends none
    // while there is none. Any selection after this answer is a change.
    m_sync = AsProxy(wl_display_sync(m_display));
    wl_callback_add_listener(reinterpret_cast<wl_callback*>(m_sync), &SListeners::kSync, this);
    qCInfo(lcWayland) << "watching the Wayland clipboard through" << protocol->manager->name;
}

void CDataControl::DropOffer(wl_proxy* offer) {
    // Erasing first doubles as the check that the offer is still ours, so a second drop of the
    // same one does not destroy its proxy twice.
    if (m_offers.erase(offer) == 0) return;
    if (offer == m_selection) m_selection = nullptr;
    Destroy(offer, EXT_DATA_CONTROL_OFFER_V1_DESTROY);
}

void CDataControl::OnSelection(wl_proxy* offer) {
    // Every offer before this one is done with: the selection's previous ones, and any that
    // was announced and never used.
    std::vector<wl_proxy*> old;
    for (const auto& [o, types] : m_offers) {
        if (o != offer) old.push_back(o);
    }
    for (wl_proxy* o : old) DropOffer(o);
    m_selection = offer;
    const bool joining = !m_joined && !m_reopened;
    m_joined = true;
    static const std::vector<std::string> kNothing;
    const auto found = offer ? m_offers.find(offer) : m_offers.end();
    const std::vector<std::string>& types = found != m_offers.end() ? found->second : kNothing;
    m_reader.Read(
        types, m_maxBytes,
        [this, offer](const std::string& type, int fd) {
            wl_proxy_marshal_flags(offer, EXT_DATA_CONTROL_OFFER_V1_RECEIVE, nullptr,
                                   wl_proxy_get_version(offer), 0, type.c_str(), fd);
            Flush();
        },
        [this, joining](std::string text) {
            if (m_onSelection) m_onSelection(std::move(text), joining);
        });
}

// True means that the requests were queued or sent, not that the compositor has confirmed them. An
// earlier source of ours is left alone here and freed when its cancelled event arrives.
bool CDataControl::SetSelection(std::string_view text) {
    if (!m_device) return false;
    wl_proxy* source =
        wl_proxy_marshal_flags(m_manager, EXT_DATA_CONTROL_MANAGER_V1_CREATE_DATA_SOURCE,
                               m_protocol->source, wl_proxy_get_version(m_manager), 0, nullptr);
    Listen(source, SListeners::kSource, this);
    // The types must be named before the source becomes the selection; the protocols treat a later
    // offer as an error.
    for (const char* type : kOfferedTypes) {
        wl_proxy_marshal_flags(source, EXT_DATA_CONTROL_SOURCE_V1_OFFER, nullptr,
                               wl_proxy_get_version(source), 0, type);
    }
    wl_proxy_marshal_flags(m_device, EXT_DATA_CONTROL_DEVICE_V1_SET_SELECTION, nullptr,
                           wl_proxy_get_version(m_device), 0, source);
    // Stored in time although the request is already queued: a send event can be dispatched only
    // after control returns to the event loop.
    m_sources.emplace(source, std::string(text));
    Flush();
    return true;
}

void CDataControl::OnSend(wl_proxy* source, int fd) {
    const auto it = m_sources.find(source);
    if (it != m_sources.end()) WriteWithoutWaiting(fd, it->second);
    // Closing is what tells the reader that the text has ended, so it is done even for a source no
    // longer known.
    close(fd);
}

// Runs its own loop with poll in place of the notifiers, so it works without an event loop and
// blocks the caller for about timeout at most while waiting for events.
SDataControlProbe ProbeDataControl(std::chrono::milliseconds timeout) {
    SDataControlProbe probe;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return probe;
    probe.connected = true;
    struct SFound {
        std::uint32_t ext = 0;
        std::uint32_t wlr = 0;
        bool done = false;
    } found;
    static constexpr wl_registry_listener kGlobals{
        [](void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t version) {
            auto& f = *static_cast<SFound*>(data);
            // A global's version is at least 1, so 0 can stand for not announced.
            if (std::strcmp(interface, ext_data_control_manager_v1_interface.name) == 0)
                f.ext = version;
            if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0)
                f.wlr = version;
        },
        [](void*, wl_registry*, std::uint32_t) {}};
    static constexpr wl_callback_listener kDone{
        [](void* data, wl_callback*, std::uint32_t) { static_cast<SFound*>(data)->done = true; }};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kGlobals, &found);
    wl_callback* sync = wl_display_sync(display);
    wl_callback_add_listener(sync, &kDone, &found);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!found.done) {
        if (wl_display_dispatch_pending(display) < 0) break;
        if (found.done) break;
        while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
        // Without this the registry and sync requests would stay in the buffer and poll would wait
        // for answers to questions never sent.
        wl_display_flush(display);
        // Worked out anew in each round so that the rounds share one limit: with a timeout of 500
        // ms and a wake-up after 200, the next poll waits 300 at most.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd fd{wl_display_get_fd(display), POLLIN, 0};
        if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
            // A prepared read must end in either a read or a cancel; this is the way out when
            // nothing arrived.
            wl_display_cancel_read(display);
            break;
        }
        if (wl_display_read_events(display) < 0) break;
    }
    // Only a finished round trip proves that all globals were seen, so otherwise protocol and
    // version keep their defaults.
    if (found.done) {
        probe.protocol = found.ext   ? DataControlProtocol::Ext
                         : found.wlr ? DataControlProtocol::Wlr
                                     : DataControlProtocol::None;
        probe.version = found.ext ? found.ext : found.wlr;
    }
    // Freed here and not in the handler, so that a probe that ran out of time frees the callback
    // as well; the proxies go before the display they belong to.
    wl_callback_destroy(sync);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return probe;
}

std::string DescribeDataControl(const SDataControlProbe& probe) {
    if (!probe.connected) {
        return "X11 selections through XWayland's clipboard bridge: no Wayland compositor "
               "answers on WAYLAND_DISPLAY";
    }
    if (probe.protocol == DataControlProtocol::None) {
        return "X11 selections through XWayland's clipboard bridge: the compositor offers no data "
               "control, so copies arrive as its bridge hands them over (GNOME's at once, "
               "others' only while an X11 window has the focus)";
    }
    // A probe that found ext at version 1 gives "Wayland data control (ext_data_control_manager_v1
    // version 1) beside the X11 selections" and so on.
    return std::string("Wayland data control (") + DataControlManagerName(probe.protocol) +
           " version " + std::to_string(probe.version) +
           ") beside the X11 selections through XWayland: the compositor offers it, so every "
           "copy arrives whichever window has the focus";
}
