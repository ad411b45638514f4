#include "platform/X11InputGrab.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <cstdlib>

#include "platform/X11Connection.h"

namespace {

constexpr std::uint16_t kCursorFontCrosshair = 34;  // XC_crosshair in the "cursor" font

// Keysyms of the arrows, also on the keypad with Num Lock off.
constexpr xcb_keysym_t kLeft = 0xff51, kUp = 0xff52, kRight = 0xff53, kDown = 0xff54;
constexpr xcb_keysym_t kKpLeft = 0xff96, kKpUp = 0xff97, kKpRight = 0xff98, kKpDown = 0xff99;

}  // namespace

// Qt reads the connection's events on its own; a native filter sees each before Qt dispatches
// it, including those for the grab's window, which Qt knows nothing of.
struct X11InputGrab::Impl : QAbstractNativeEventFilter {
    Impl();
    ~Impl() override;
    bool EnsureWindow();
    bool Begin(InputGrabHandlers handlers);
    void End();
    GrabKey KeyOf(xcb_keycode_t code);
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
    xcb_cursor_t m_cursor = 0;
    xcb_key_symbols_t* m_keySymbols = nullptr;
    bool m_bActive = false;
    InputGrabHandlers m_handlers;
};

X11InputGrab::Impl::Impl() : m_connection(QtXcbConnection()), m_root(QtXcbRoot(m_connection)) {
    if (!m_root) return;
    m_keySymbols = xcb_key_symbols_alloc(m_connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11InputGrab::Impl::~Impl() {
    if (!m_root) return;
    End();
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    if (m_window) xcb_destroy_window(m_connection, m_window);
    if (m_cursor) xcb_free_cursor(m_connection, m_cursor);
    if (m_keySymbols) xcb_key_symbols_free(m_keySymbols);
    xcb_flush(m_connection);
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
    if (!m_root) return false;
    End();
    EnsureWindow();

    // Sized at every start: the screen may have been resized since the last one.
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> root(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_root), nullptr),
        &std::free);
    if (!root) return false;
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
    std::unique_ptr<xcb_grab_pointer_reply_t, decltype(&std::free)> pointer(
        xcb_grab_pointer_reply(m_connection, pointerCookie, nullptr), &std::free);
    std::unique_ptr<xcb_grab_keyboard_reply_t, decltype(&std::free)> keyboard(
        xcb_grab_keyboard_reply(m_connection, keyboardCookie, nullptr), &std::free);

    // Another client holding a grab makes ours fail with AlreadyGrabbed; picking without the
    // pointer or the keyboard would leave clicks going to other programs, so undo everything.
    const bool pointerOk = pointer && pointer->status == XCB_GRAB_STATUS_SUCCESS;
    const bool keyboardOk = keyboard && keyboard->status == XCB_GRAB_STATUS_SUCCESS;
    if (!pointerOk || !keyboardOk) {
        if (pointerOk) xcb_ungrab_pointer(m_connection, XCB_CURRENT_TIME);
        if (keyboardOk) xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
        xcb_unmap_window(m_connection, m_window);
        xcb_flush(m_connection);
        return false;
    }
    m_handlers = std::move(handlers);
    m_bActive = true;
    return true;
}

void X11InputGrab::Impl::End() {
    if (!m_bActive) return;
    m_bActive = false;
    m_handlers = {};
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
        default:
            return GrabKey::Other;
    }
}

bool X11InputGrab::Impl::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !m_window) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7F) {
        case XCB_BUTTON_PRESS: {
            const auto* press = static_cast<const xcb_button_press_event_t*>(message);
            if (press->event != m_window) return false;
            // Copied: the handler may end the grab, which clears the handlers.
            const auto onLeftPress = m_handlers.onLeftPress;
            if (m_bActive && press->detail == XCB_BUTTON_INDEX_1 && onLeftPress) onLeftPress();
            return true;
        }
        case XCB_KEY_PRESS: {
            const auto* press = static_cast<const xcb_key_press_event_t*>(message);
            if (press->event != m_window) return false;
            const auto onKeyPress = m_handlers.onKeyPress;
            if (m_bActive && onKeyPress) onKeyPress(KeyOf(press->detail));
            return true;
        }
        case XCB_MOTION_NOTIFY: {
            const auto* motion = static_cast<const xcb_motion_notify_event_t*>(message);
            if (motion->event != m_window) return false;
            const auto onPointerMotion = m_handlers.onPointerMotion;
            if (m_bActive && onPointerMotion)
                onPointerMotion(QPoint(motion->root_x, motion->root_y));
            return true;
        }
        case XCB_BUTTON_RELEASE:
        case XCB_KEY_RELEASE:
            // Key releases reach a keyboard grab whatever it selected; they are not Qt's.
            return static_cast<const xcb_button_release_event_t*>(message)->event == m_window;
        case XCB_MAPPING_NOTIFY:
            xcb_refresh_keyboard_mapping(m_keySymbols,
                                         static_cast<xcb_mapping_notify_event_t*>(message));
            return false;
        default:
            return false;
    }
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
