#include "platform/x11/X11InputGrab.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>

#include "platform/x11/X11Log.h"
#include "platform/x11/Xcb.h"

namespace {

constexpr std::uint16_t kCursorFontCrosshair = 34;  // XC_crosshair in the "cursor" font

// Keysyms of the arrows, also on the keypad with Num Lock off.
constexpr xcb_keysym_t kLeft = 0xff51, kUp = 0xff52, kRight = 0xff53, kDown = 0xff54;
constexpr xcb_keysym_t kKpLeft = 0xff96, kKpUp = 0xff97, kKpRight = 0xff98, kKpDown = 0xff99;
// The keys that end a pick: Return, the keypad's Enter, Space (also the keypad's) and Escape.
constexpr xcb_keysym_t kReturn = 0xff0d, kKpEnter = 0xff8d, kSpace = 0x0020, kKpSpace = 0xff80;
constexpr xcb_keysym_t kEscape = 0xff1b;

// The name of a grab's reply status, as the protocol names it; "no reply" when there was none.
const char* GrabStatusName(const std::uint8_t* status) {
    if (!status) return "no reply";
    switch (*status) {
        case XCB_GRAB_STATUS_SUCCESS:
            return "Success";
        case XCB_GRAB_STATUS_ALREADY_GRABBED:
            return "AlreadyGrabbed";
        case XCB_GRAB_STATUS_INVALID_TIME:
            return "InvalidTime";
        case XCB_GRAB_STATUS_NOT_VIEWABLE:
            return "NotViewable";
        case XCB_GRAB_STATUS_FROZEN:
            return "Frozen";
        default:
            return "an unknown status";
    }
}

}  // namespace

// The grab lives on a connection of its own. While it lasts, a thread of its own reads that
// connection, so that where the moves have a handler for that thread, a pointer move costs one
// wake-up of one thread that waits on one socket, and nothing of the GUI thread's event loop;
// presses and keys are handed to the GUI thread. Without such a handler the moves go there too.
// Between grabs the GUI thread reads the connection when its socket has data. On Qt's
// connection every event would first wake Qt's event thread, which then wakes the GUI thread:
// twice the wake-ups at every pointer move. Reading all that has come in one go also merges the
// moves queued meanwhile into the last of them. Where no connection of our own can be had,
// Qt's serves, its events seen through a native filter before Qt dispatches them.
struct X11InputGrab::Impl : QAbstractNativeEventFilter {
    Impl();
    ~Impl() override;
    bool EnsureConnection();
    void CloseOwnConnection();
    bool EnsureWindow();
    bool Begin(InputGrabHandlers handlers);
    void End();
    GrabKey KeyOf(xcb_keycode_t code);
    void OnReadable();
    // Reads what one read of the socket brings and handles it, on whichever thread reads.
    void ReadQueued();
    // Whether the event was the grab's; a motion is kept in m_motion until the next other event
    // or the end of the batch.
    bool Handle(xcb_generic_event_t* event);
    void ReportMotion();
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    bool StartThread();
    void StopThread();
    void ReadOnThread();
    // What the grab's thread read, handed to the GUI thread; dropped there if the grab it
    // belongs to has ended meanwhile.
    void PostToGui(std::function<void(Impl&)> call);
    // A press or a key for its handler: at once on the GUI thread, posted from the grab's.
    void Deliver(std::function<void(Impl&)> call);
    // Tells the grab's thread's handler of a move, or of none, and keeps when it asks to be
    // called again.
    void AskOnThread(std::optional<QPoint> moved);

    xcb_connection_t* m_qtConnection = nullptr;
    xcb_connection_t* m_connection = nullptr;  // ours, or Qt's when ours could not be opened
    QSocketNotifier* m_notifier = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
    xcb_cursor_t m_cursor = 0;
    xcb_key_symbols_t* m_keySymbols = nullptr;
    bool m_bActive = false;
    InputGrabHandlers m_handlers;
    std::optional<QPoint> m_motion;

    std::thread m_thread;
    // Set while the thread runs, and only then does it read the connection; the GUI thread
    // doesn't meanwhile.
    bool m_threadReads = false;
    std::optional<std::chrono::steady_clock::time_point> m_due;  // the thread's own
    int m_wake[2] = {-1, -1};  // a pipe: a byte in it ends the thread's wait
    std::atomic<bool> m_stopping = false;
    // Counts the grabs, so that what a thread handed over after its grab ended is dropped.
    std::uint64_t m_grab = 0;
    // The GUI thread's receiver of what the thread hands over; calls still queued for it go
    // with it.
    QObject m_gui;
};

X11InputGrab::Impl::Impl() : m_qtConnection(QtXcbConnection()), m_root(QtXcbRoot()) {}

X11InputGrab::Impl::~Impl() {
    End();
    if (m_wake[0] >= 0) {
        close(m_wake[0]);
        close(m_wake[1]);
    }
    if (!m_connection) return;
    if (m_connection != m_qtConnection) {
        CloseOwnConnection();
        return;
    }
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    if (m_window) xcb_destroy_window(m_connection, m_window);
    if (m_cursor) xcb_free_cursor(m_connection, m_cursor);
    if (m_keySymbols) xcb_key_symbols_free(m_keySymbols);
    xcb_flush(m_connection);
}

void X11InputGrab::Impl::CloseOwnConnection() {
    delete m_notifier;
    m_notifier = nullptr;
    if (m_keySymbols) xcb_key_symbols_free(m_keySymbols);
    m_keySymbols = nullptr;
    xcb_disconnect(m_connection);  // the window and the cursor go with it
    m_connection = nullptr;
    m_window = 0;
    m_cursor = 0;
}

// Opened at the first pick, not at start-up, which it would only slow down; opened again when
// the server has closed it.
bool X11InputGrab::Impl::EnsureConnection() {
    if (m_connection && m_connection != m_qtConnection && xcb_connection_has_error(m_connection))
        CloseOwnConnection();
    if (m_connection) return !xcb_connection_has_error(m_connection);
    if (!m_root) return false;
    // The same display and screen as Qt's, so the root is the same window.
    xcb_connection_t* own = xcb_connect(nullptr, nullptr);
    if (!xcb_connection_has_error(own)) {
        m_connection = own;
        m_notifier = new QSocketNotifier(xcb_get_file_descriptor(own), QSocketNotifier::Read);
        QObject::connect(m_notifier, &QSocketNotifier::activated, [this] { OnReadable(); });
    } else {
        qCInfo(lcX11Grab).nospace() << "no X11 connection of its own (xcb error "
                                    << xcb_connection_has_error(own) << "); grabbing on Qt's";
        xcb_disconnect(own);
        m_connection = m_qtConnection;
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    m_keySymbols = xcb_key_symbols_alloc(m_connection);
    return true;
}

bool X11InputGrab::Impl::EnsureWindow() {
    if (m_window) return true;
    const xcb_font_t font = xcb_generate_id(m_connection);
    xcb_open_font(m_connection, font, 6, "cursor");
    m_cursor = xcb_generate_id(m_connection);
    xcb_create_glyph_cursor(m_connection, m_cursor, font, font, kCursorFontCrosshair,
                            kCursorFontCrosshair + 1, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF);
    xcb_close_font(m_connection, font);

    m_window = xcb_generate_id(m_connection);
    // Values in the order of their mask bits.
    const std::uint32_t values[] = {1, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_KEY_PRESS,
                                    m_cursor};
    xcb_create_window(m_connection, 0, m_window, m_root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_CURSOR, values);
    return true;
}

bool X11InputGrab::Impl::Begin(InputGrabHandlers handlers) {
    End();
    if (!EnsureConnection()) return false;
    EnsureWindow();

    // Sized at every start: the screen may have been resized since the last one.
    const auto root = XcbTake(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_root), nullptr));
    if (!root) {
        qCWarning(lcX11Grab) << "no geometry of the root window: the grab is not tried";
        return false;
    }
    const std::uint32_t geometry[] = {0, 0, root->width, root->height, XCB_STACK_MODE_ABOVE};
    xcb_configure_window(m_connection, m_window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                         geometry);
    // Override-redirect windows map at once, so the window is viewable when the grabs that
    // follow on the same connection are processed.
    xcb_map_window(m_connection, m_window);

    const auto pointerCookie = xcb_grab_pointer(
        m_connection, 0, m_window,
        // Motion events carry the pointer's place, so the picker need not ask for it.
        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION,
        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, m_cursor, XCB_CURRENT_TIME);
    const auto keyboardCookie = xcb_grab_keyboard(m_connection, 0, m_window, XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    const auto pointer = XcbTake(xcb_grab_pointer_reply(m_connection, pointerCookie, nullptr));
    const auto keyboard = XcbTake(xcb_grab_keyboard_reply(m_connection, keyboardCookie, nullptr));

    // Another client holding a grab makes ours fail with AlreadyGrabbed; picking without the
    // pointer or the keyboard would leave clicks going to other programs, so undo everything.
    const bool pointerOk = pointer && pointer->status == XCB_GRAB_STATUS_SUCCESS;
    const bool keyboardOk = keyboard && keyboard->status == XCB_GRAB_STATUS_SUCCESS;
    if (!pointerOk || !keyboardOk) {
        qCWarning(lcX11Grab).nospace()
            << "the grab was refused: pointer "
            << GrabStatusName(pointer ? &pointer->status : nullptr) << ", keyboard "
            << GrabStatusName(keyboard ? &keyboard->status : nullptr);
        if (pointerOk) xcb_ungrab_pointer(m_connection, XCB_CURRENT_TIME);
        if (keyboardOk) xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
        xcb_unmap_window(m_connection, m_window);
        xcb_flush(m_connection);
        return false;
    }
    m_handlers = std::move(handlers);
    m_bActive = true;
    ++m_grab;
    if (m_notifier && StartThread()) return true;
    // Waiting for the replies may have queued the first events, which the socket will not
    // announce again.
    if (m_notifier)
        QMetaObject::invokeMethod(
            m_notifier, [this] { OnReadable(); }, Qt::QueuedConnection);
    return true;
}

void X11InputGrab::Impl::End() {
    // The thread goes first: from here on, only this thread uses the connection.
    StopThread();
    if (!m_bActive) return;
    m_bActive = false;
    ++m_grab;
    m_handlers = {};
    m_motion.reset();
    xcb_ungrab_pointer(m_connection, XCB_CURRENT_TIME);
    xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
    xcb_unmap_window(m_connection, m_window);
    xcb_flush(m_connection);
}

GrabKey X11InputGrab::Impl::KeyOf(xcb_keycode_t code) {
    switch (xcb_key_symbols_get_keysym(m_keySymbols, code, 0)) {
        case kLeft:
        case kKpLeft:
            return GrabKey::Left;
        case kUp:
        case kKpUp:
            return GrabKey::Up;
        case kRight:
        case kKpRight:
            return GrabKey::Right;
        case kDown:
        case kKpDown:
            return GrabKey::Down;
        case kReturn:
        case kKpEnter:
        case kSpace:
        case kKpSpace:
            return GrabKey::Take;
        case kEscape:
            return GrabKey::Cancel;
        default:
            return GrabKey::Other;
    }
}

void X11InputGrab::Impl::ReadQueued() {
    // Each handler may end the grab, or even picking and the window with it; what is left of the
    // batch is still read, so that no event stays queued unannounced.
    // One read of the socket; what comes after it is announced again.
    for (auto event = XcbTake(xcb_poll_for_event(m_connection)); event;
         event = XcbTake(xcb_poll_for_queued_event(m_connection))) {
        Handle(event.get());
    }
    ReportMotion();
}

void X11InputGrab::Impl::OnReadable() {
    ReadQueued();
    if (xcb_connection_has_error(m_connection)) {
        // The server has let go of the grab with the connection; the next pick opens another.
        // Until then the socket would be announced readable for ever.
        qCWarning(lcX11Grab).nospace()
            << "the grab's X11 connection broke (xcb error "
            << xcb_connection_has_error(m_connection) << "); the next pick opens another";
        m_notifier->setEnabled(false);
        if (m_bActive) {
            m_bActive = false;
            m_handlers = {};
        }
    }
}

void X11InputGrab::Impl::ReportMotion() {
    if (!m_motion) return;
    const QPoint p = *m_motion;
    m_motion.reset();
    if (m_threadReads) {
        AskOnThread(p);
        return;
    }
    const auto onPointerMotion = m_handlers.onPointerMotion;
    if (m_bActive && onPointerMotion) onPointerMotion(p);
}

bool X11InputGrab::Impl::Handle(xcb_generic_event_t* event) {
    const std::uint8_t type = XcbEventType(*event);
    if (type == XCB_MOTION_NOTIFY) {
        const auto* motion = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
        if (motion->event != m_window) return false;
        m_motion = QPoint(motion->root_x, motion->root_y);
        return true;
    }
    // Whatever follows a move sees the pointer where the move left it.
    ReportMotion();
    switch (type) {
        case XCB_BUTTON_PRESS: {
            const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(event);
            if (press->event != m_window) return false;
            if (press->detail != XCB_BUTTON_INDEX_1) return true;
            Deliver([](Impl& self) {
                // Copied: the handler may end the grab, which clears the handlers.
                const auto onLeftPress = self.m_handlers.onLeftPress;
                if (self.m_bActive && onLeftPress) onLeftPress();
            });
            return true;
        }
        case XCB_KEY_PRESS: {
            const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
            if (press->event != m_window) return false;
            Deliver([key = KeyOf(press->detail)](Impl& self) {
                const auto onKeyPress = self.m_handlers.onKeyPress;
                if (self.m_bActive && onKeyPress) onKeyPress(key);
            });
            return true;
        }
        case XCB_BUTTON_RELEASE:
        case XCB_KEY_RELEASE:
            // Key releases reach a keyboard grab whatever it selected; they are not Qt's.
            return reinterpret_cast<const xcb_button_release_event_t*>(event)->event == m_window;
        case XCB_MAPPING_NOTIFY:
            xcb_refresh_keyboard_mapping(m_keySymbols,
                                         reinterpret_cast<xcb_mapping_notify_event_t*>(event));
            return false;
        default:
            return false;
    }
}

bool X11InputGrab::Impl::StartThread() {
    if (!m_handlers.onPointerMotionOnGrabThread) return false;
    if (m_wake[0] < 0 && pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcX11Grab) << "no pipe to wake a thread with; the grab is read on the GUI thread";
        return false;
    }
    m_notifier->setEnabled(false);
    m_stopping = false;
    m_threadReads = true;
    // The handler is called at once as the thread starts.
    m_due = std::chrono::steady_clock::now();
    m_thread = std::thread([this] { ReadOnThread(); });
    return true;
}

void X11InputGrab::Impl::StopThread() {
    if (!m_thread.joinable()) return;
    m_stopping = true;
    const char byte = 0;
    // A full pipe has a byte in it already.
    while (write(m_wake[1], &byte, 1) < 0 && errno == EINTR) {
    }
    m_thread.join();
    m_threadReads = false;
    char drain[16];
    while (read(m_wake[0], drain, sizeof drain) > 0) {
    }
    // The thread may have left events read and queued, which the socket will not announce.
    m_notifier->setEnabled(!xcb_connection_has_error(m_connection));
    QMetaObject::invokeMethod(
        m_notifier, [this] { OnReadable(); }, Qt::QueuedConnection);
}

void X11InputGrab::Impl::PostToGui(std::function<void(Impl&)> call) {
    QMetaObject::invokeMethod(
        &m_gui,
        [this, grab = m_grab, call = std::move(call)] {
            if (m_bActive && grab == m_grab) call(*this);
        },
        Qt::QueuedConnection);
}

void X11InputGrab::Impl::Deliver(std::function<void(Impl&)> call) {
    if (m_threadReads)
        PostToGui(std::move(call));
    else
        call(*this);
}

void X11InputGrab::Impl::AskOnThread(std::optional<QPoint> moved) {
    const int wait = m_handlers.onPointerMotionOnGrabThread(moved);
    m_due = wait >= 0
                ? std::optional(std::chrono::steady_clock::now() + std::chrono::milliseconds(wait))
                : std::nullopt;
}

// The grab's thread: it alone uses the connection until StopThread has joined it, and of the
// handlers it calls only the one made for it; the GUI thread leaves them alone meanwhile.
void X11InputGrab::Impl::ReadOnThread() {
    pollfd fds[] = {{xcb_get_file_descriptor(m_connection), POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    while (!m_stopping) {
        ReadQueued();
        if (xcb_connection_has_error(m_connection)) {
            // The GUI thread tells of it as it reads the connection again.
            PostToGui([](Impl& self) { self.End(); });
            return;
        }
        int timeout = -1;
        if (m_due) {
            const auto rest = std::chrono::ceil<std::chrono::milliseconds>(
                                  *m_due - std::chrono::steady_clock::now())
                                  .count();
            timeout = static_cast<int>(std::max<decltype(rest)>(rest, 0));
        }
        if (poll(fds, 2, timeout) == 0 && m_due) AskOnThread(std::nullopt);
    }
}

bool X11InputGrab::Impl::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !m_window) return false;
    const bool ours = Handle(static_cast<xcb_generic_event_t*>(message));
    // Qt gives its events one at a time: nothing to merge a move with.
    ReportMotion();
    return ours;
}

X11InputGrab::X11InputGrab() : d(std::make_unique<Impl>()) {}
X11InputGrab::~X11InputGrab() = default;

bool X11InputGrab::Begin(InputGrabHandlers handlers) {
    return d->Begin(std::move(handlers));
}
void X11InputGrab::End() {
    d->End();
}
bool X11InputGrab::IsActive() const {
    return d->m_bActive;
}
bool X11InputGrab::ReadsOnItsThread() const {
    return d->m_thread.joinable();
}
