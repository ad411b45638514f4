// What a window manager reads from a top-level window that Qt leaves as it was. Qt writes the
// initial state of WM_HINTS only when it changes a window's state itself: after a minimise that
// the window manager undid, the hints still ask for the window to be mapped iconic, and the next
// show maps it minimised, off the screen.
#pragma once

#include <string>

class QWindow;

class IWindowHints {
public:
    virtual ~IWindowHints() = default;

    // The window's next map shows it in the normal state, whatever an earlier minimise left in
    // its hints. For a window about to be shown that is not minimised; nothing where the window
    // system has no such hints.
    virtual void MapNormal(QWindow* window) = 0;
    // Asks the window manager to give the focus to a window just shown, as the user's own
    // request: token is what the request came with (a startup notification id, or an activation
    // token from a Wayland compositor), or empty. A window manager that guards the focus (Mutter)
    // honours an activation whose time is not older than the user's last action, which a token's
    // time or the server's time now is; and it ends the startup notification the token names.
    virtual void Activate(QWindow* window, const std::string& token) = 0;
};
