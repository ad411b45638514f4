// The windows talk through numbered messages carrying two integers. Sending runs the receiver's
// handler before it returns and gives the handler's answer; posting queues the message on the
// event loop. A null receiver takes nothing and answers 0.
#pragma once

#include <QEvent>
#include <QPoint>
#include <cstdint>

class QObject;
class QWidget;

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

inline constexpr unsigned WM_USER = 1024;
inline constexpr unsigned WM_TRAY_NOTIFY = WM_USER + 1000;      // 2024
inline constexpr unsigned WM_PICKED_COLOR = WM_USER + 1002;     // 2026
inline constexpr unsigned WM_EDIT_SLOT_COLOR = WM_USER + 1003;  // 2027
inline constexpr unsigned WM_TOGGLE_CLICKED = WM_USER + 1004;   // 2028
inline constexpr unsigned WM_PICK_SWITCH = WM_USER + 1006;      // 2030
inline constexpr unsigned WM_PICK_END = WM_USER + 1007;         // 2031
inline constexpr unsigned WM_TOGGLE_MAIN = WM_USER + 1008;      // 2032
// Floating picker window → main window: show the copy menu; wParam 0: at the pointer, 1: at the
// screen point in lParam (PointToLParam), where a key asked for it.
inline constexpr unsigned WM_SHOW_COPY_MENU = WM_USER + 1009;  // 2033
// Floating picker window → main window: picking could not start or ended for a reason the user
// must be told; wParam is the string id of the status text.
inline constexpr unsigned WM_PICK_REFUSED = WM_USER + 1010;  // 2034

// Standard messages that are posted or sent between our own windows.
inline constexpr unsigned WM_SIZE = 0x0005;
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr unsigned WM_SYSCOMMAND = 0x0112;
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_CLOSE = 0xF060;

class CMessageEvent : public QEvent {
public:
    CMessageEvent(unsigned msg, WPARAM wp, LPARAM lp)
        : QEvent(EventType()), message(msg), wParam(wp), lParam(lp) {}

    static QEvent::Type EventType();
    static CMessageEvent* Cast(QEvent* e) {
        return e->type() == EventType() ? static_cast<CMessageEvent*>(e) : nullptr;
    }

    unsigned message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
};

// A screen point in a message's lParam as the platform's context-menu message carries one: x in
// the low 16 bits and y in the next 16, each signed.
inline LPARAM PointToLParam(QPoint p) {
    return static_cast<LPARAM>((static_cast<std::uint32_t>(p.x()) & 0xFFFFu) |
                               ((static_cast<std::uint32_t>(p.y()) & 0xFFFFu) << 16));
}
inline QPoint PointFromLParam(LPARAM l) {
    const auto bits = static_cast<std::uint32_t>(l);
    return {static_cast<std::int16_t>(bits & 0xFFFFu), static_cast<std::int16_t>(bits >> 16)};
}

LRESULT SendMessage(QObject* receiver, unsigned msg, WPARAM wParam = 0, LPARAM lParam = 0);
void PostMessage(QObject* receiver, unsigned msg, WPARAM wParam = 0, LPARAM lParam = 0);

// The window that the application names as its main window; messages "to the application's main
// window" go there. Null until the application sets it.
QWidget* AfxGetMainWnd();
void AfxSetMainWnd(QWidget* window);

// Mixed into a window class: turns message events into calls of OnMessage.
template <class Base>
class CMessageWindow : public Base {
public:
    using Base::Base;

protected:
    virtual LRESULT OnMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
        (void)msg, (void)wParam, (void)lParam;
        return 0;
    }

    bool event(QEvent* e) override {
        if (CMessageEvent* m = CMessageEvent::Cast(e)) {
            m->result = OnMessage(m->message, m->wParam, m->lParam);
            return true;
        }
        return Base::event(e);
    }
};
