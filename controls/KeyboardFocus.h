// Where keyboard focus shows: focus that came from the keyboard (Tab, Shift+Tab, the arrows that
// move it on, a mnemonic) shows as the control's own hot look, as if the pointer were over it,
// since the controls draw no focus rectangle. Focus from a click or from the program shows
// nothing new, so a mouse user sees the controls as they always were. The window losing and
// regaining activation, and a menu opening and closing over it, leave the look as it was.
#pragma once

#include <Qt>

namespace keyfocus {

enum class Look { Show, Hide, Keep };

// hasFocus: whether the control has the focus as the event comes. A dialog being shown sends its
// focus widget a focus-in of Tab's reason before its window is active, so that it need not wait
// for the window manager; the control has no focus then, and that says nothing of a key.
inline Look LookOnFocusIn(Qt::FocusReason reason, bool hasFocus) {
    if (!hasFocus) return Look::Keep;
    switch (reason) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            return Look::Show;
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
            return Look::Keep;
        default:
            return Look::Hide;
    }
}

// Whether the look is remembered for the focus's return when it leaves this way.
inline bool KeptOnFocusOut(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

}  // namespace keyfocus
