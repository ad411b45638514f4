#include "platform/x11/X11SentKeys.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>
#include <cstdint>

#include "platform/x11/Xcb.h"

namespace {

constexpr std::uint8_t kSentByClient = 0x80;  // the bit of an event's type that SendEvent sets

struct SKeyName {
    xcb_keysym_t keysym;
    int key;
};

// The keys without text that a window here may act on, and the keypad's with Num Lock off; the
// keypad's block is told apart by the keypad modifier as Qt tells it.
constexpr SKeyName kNamedKeys[] = {
    {0xff1b, Qt::Key_Escape},    {0xff09, Qt::Key_Tab},     {0xfe20, Qt::Key_Backtab},
    {0xff08, Qt::Key_Backspace}, {0xff0d, Qt::Key_Return},  {0xff8d, Qt::Key_Enter},
    {0xff63, Qt::Key_Insert},    {0xffff, Qt::Key_Delete},  {0xff50, Qt::Key_Home},
    {0xff57, Qt::Key_End},       {0xff55, Qt::Key_PageUp},  {0xff56, Qt::Key_PageDown},
    {0xff51, Qt::Key_Left},      {0xff52, Qt::Key_Up},      {0xff53, Qt::Key_Right},
    {0xff54, Qt::Key_Down},      {0xff67, Qt::Key_Menu},    {0xff95, Qt::Key_Home},
    {0xff9c, Qt::Key_End},       {0xff9a, Qt::Key_PageUp},  {0xff9b, Qt::Key_PageDown},
    {0xff96, Qt::Key_Left},      {0xff97, Qt::Key_Up},      {0xff98, Qt::Key_Right},
    {0xff99, Qt::Key_Down},      {0xff9e, Qt::Key_Insert},  {0xff9f, Qt::Key_Delete},
    {0xffe1, Qt::Key_Shift},     {0xffe2, Qt::Key_Shift},   {0xffe3, Qt::Key_Control},
    {0xffe4, Qt::Key_Control},   {0xffe9, Qt::Key_Alt},     {0xffea, Qt::Key_Alt},
    {0xffeb, Qt::Key_Super_L},   {0xffec, Qt::Key_Super_R},
};

struct SKey {
    int key = 0;
    QString text;
    bool keypad = false;
};

SKey KeyOf(xcb_keysym_t keysym) {
    SKey k;
    k.keypad = keysym >= 0xff80 && keysym <= 0xffbd;
    if (keysym >= 0xffbe && keysym <= 0xffc9) {  // F1 to F12
        k.key = Qt::Key_F1 + static_cast<int>(keysym - 0xffbe);
        return k;
    }
    if (keysym >= 0xffb0 && keysym <= 0xffb9) {  // the keypad's digits with Num Lock on
        k.key = Qt::Key_0 + static_cast<int>(keysym - 0xffb0);
        k.text = QChar(k.key);
        return k;
    }
    for (const SKeyName& n : kNamedKeys) {
        if (n.keysym == keysym) {
            k.key = n.key;
            if (k.key == Qt::Key_Return || k.key == Qt::Key_Enter) k.text = QStringLiteral("\r");
            return k;
        }
    }
    // Latin-1 keysyms are their characters; the others of Unicode carry it in their low bits.
    char32_t ch = 0;
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff))
        ch = keysym;
    else if ((keysym & 0xff000000) == 0x01000000)
        ch = keysym & 0x00ffffff;
    if (ch == 0) return k;
    k.text = QString::fromUcs4(&ch, 1);
    // Qt names a letter's key by its capital.
    k.key = static_cast<int>(QChar::toUpper(ch));
    return k;
}

Qt::KeyboardModifiers ModifiersOf(std::uint16_t state, bool keypad) {
    Qt::KeyboardModifiers m;
    if (state & XCB_MOD_MASK_SHIFT) m |= Qt::ShiftModifier;
    if (state & XCB_MOD_MASK_CONTROL) m |= Qt::ControlModifier;
    if (state & XCB_MOD_MASK_1) m |= Qt::AltModifier;
    if (state & XCB_MOD_MASK_4) m |= Qt::MetaModifier;
    if (keypad) m |= Qt::KeypadModifier;
    return m;
}

QWindow* OurTopLevel(xcb_window_t id) {
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        if (w->handle() && w->winId() == id) return w;
    }
    return nullptr;
}

}  // namespace

struct CX11SentKeys::SKeySymbols {
    explicit SKeySymbols(xcb_connection_t* c) : symbols(xcb_key_symbols_alloc(c)) {}
    ~SKeySymbols() { xcb_key_symbols_free(symbols); }
    SKeySymbols(const SKeySymbols&) = delete;
    SKeySymbols& operator=(const SKeySymbols&) = delete;
    xcb_key_symbols_t* symbols;
};

CX11SentKeys::CX11SentKeys() {
    xcb_connection_t* c = QtXcbConnection();
    if (!c) return;
    m_keySymbols = std::make_unique<SKeySymbols>(c);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

CX11SentKeys::~CX11SentKeys() {
    if (!m_keySymbols) return;
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

bool CX11SentKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    const std::uint8_t type = XcbEventType(*event);
    if (type == XCB_MAPPING_NOTIFY) {
        xcb_refresh_keyboard_mapping(m_keySymbols->symbols,
                                     reinterpret_cast<xcb_mapping_notify_event_t*>(event));
        return false;
    }
    if ((type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) ||
        !(event->response_type & kSentByClient))
        return false;
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    // Where Qt's focus is on the window the key names, or on none of ours, Qt delivers it to
    // that window itself.
    const QWindow* focused = QGuiApplication::focusWindow();
    if (!focused || !focused->handle() || focused->winId() == key->event) return false;
    QWindow* target = OurTopLevel(key->event);
    if (!target) return false;

    const bool shifted = key->state & XCB_MOD_MASK_SHIFT;
    xcb_key_symbols_t* symbols = m_keySymbols->symbols;
    xcb_keysym_t keysym = xcb_key_symbols_get_keysym(symbols, key->detail, shifted ? 1 : 0);
    if (keysym == XCB_NO_SYMBOL && shifted)
        keysym = xcb_key_symbols_get_keysym(symbols, key->detail, 0);
    const SKey k = KeyOf(keysym);
    // A key no window here acts on goes nowhere: Qt would hand it to the other window.
    if (k.key == 0) return true;
    const Qt::KeyboardModifiers modifiers = ModifiersOf(key->state, k.keypad);
    // Control and Alt make no text, as they don't through Qt.
    const bool plain = !(modifiers & (Qt::ControlModifier | Qt::AltModifier));
    QKeyEvent e(type == XCB_KEY_PRESS ? QEvent::KeyPress : QEvent::KeyRelease, k.key, modifiers,
                key->detail, keysym, key->state, plain ? k.text : QString());
    // The window hands it to its focused control and on up to the window, as Qt would; a modal
    // box blocks it there as it blocks every key.
    QCoreApplication::sendEvent(target, &e);
    return true;
}
