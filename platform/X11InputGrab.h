// The picking surface on X11: a full-screen InputOnly window, override-redirect so no window
// manager frames or moves it, with the pointer and the keyboard grabbed to it. An InputOnly
// window has no pixels, so the screen under it stays exactly as it was and readable; a
// translucent window would instead turn the screen black where no compositor runs.
#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <QAbstractNativeEventFilter>

#include "platform/Screen.h"

class X11InputGrab : public IInputGrab, public QAbstractNativeEventFilter {
public:
    X11InputGrab();
    ~X11InputGrab() override;
    X11InputGrab(const X11InputGrab&) = delete;
    X11InputGrab& operator=(const X11InputGrab&) = delete;

    bool Begin(InputGrabHandlers handlers) override;
    void End() override;
    bool IsActive() const override { return m_bActive; }
    bool ReportsPointerMotion() const override { return true; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool EnsureWindow();
    GrabKey KeyOf(xcb_keycode_t code);

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
    xcb_cursor_t m_cursor = 0;
    xcb_key_symbols_t* m_keySymbols = nullptr;
    bool m_bActive = false;
    InputGrabHandlers m_handlers;
};
