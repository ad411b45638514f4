// What a window manager reads from a top-level window that Qt leaves as it was. Qt writes the
// initial state of WM_HINTS only when it changes a window's state itself: after a minimise that
// the window manager undid, the hints still ask for the window to be mapped iconic, and the next
// show maps it minimised, off the screen.
#pragma once

class QWindow;

class IWindowHints {
public:
    virtual ~IWindowHints() = default;

    // The window's next map shows it in the normal state, whatever an earlier minimise left in
    // its hints. For a window about to be shown that is not minimised; nothing where the window
    // system has no such hints.
    virtual void MapNormal(QWindow* window) = 0;
};
