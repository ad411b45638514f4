// Where keyboard focus shows: focus that came from the keyboard (Tab, Shift+Tab, the arrows that
// move it on, a mnemonic) shows as the control's own hot look, as if the pointer were over it,
// since the controls draw no focus rectangle. Focus from a click or from the program shows
// nothing new, so a mouse user sees the controls as they always were. The window losing and
// regaining activation, and a menu opening and closing over it, leave the look as it was.
#pragma once

#include <Qt>

// Whether a control's focus came from the keyboard, followed through its focus events.
class CKeyboardFocus {
public:
    // hasFocus: whether the control has the focus as the event comes. A dialog being shown sends
    // its focus widget a focus-in of Tab's reason before its window is active, so that it need
    // not wait for the window manager; the control has no focus then, and that says nothing of
    // a key.
    void FocusIn(Qt::FocusReason reason, bool hasFocus) {
        if (!hasFocus) return;
        switch (reason) {
            case Qt::TabFocusReason:
            case Qt::BacktabFocusReason:
            case Qt::ShortcutFocusReason:
                m_fromKeyboard = true;
                break;
            case Qt::ActiveWindowFocusReason:
            case Qt::PopupFocusReason:
                break;
            default:
                m_fromKeyboard = false;
                break;
        }
    }
    void FocusOut(Qt::FocusReason reason) {
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            m_fromKeyboard = false;
    }
    // Whether the control shows the look, given whether it has the focus now.
    bool Shows(bool hasFocus) const { return m_fromKeyboard && hasFocus; }

private:
    bool m_fromKeyboard = false;  // kept while the window is inactive or a menu is open
};
