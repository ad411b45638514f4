// What the colour picker needs while it picks: a surface that takes every click and key press
// anywhere without changing what the screen shows, or the desktop's own picker where the screen
// cannot be read.
#pragma once

#include <QPoint>
#include <QRgb>
#include <functional>
#include <optional>

class QWindow;

// The keys a pick tells apart: the arrows nudge the pointer, Take picks as a left press does
// (Return, keypad Enter, Space) and Cancel (Escape) ends the pick with nothing taken.
enum class GrabKey { Other, Left, Up, Right, Down, Take, Cancel };

// Why a grab was refused, or why a pick that the grab makes itself ended without a colour.
enum class PickFailure {
    Busy,       // another program holds the pointer or the keyboard
    Cancelled,  // the user cancelled the desktop's own picker
    Failed,     // the desktop's picker answered with an error or nothing usable
    NoPicker,   // the desktop offers no picker to ask
};

struct InputGrabHandlers {
    std::function<void()> onLeftPress;
    std::function<void(GrabKey)> onKeyPress;      // every key press, told apart as GrabKey says
    std::function<void(QPoint)> onPointerMotion;  // moved (by the user or a warp) to this point
    // Only from a grab that picks by itself (PicksColour): the colour picked, which ends the
    // grab, or why it ended without one.
    std::function<void(QRgb)> onColourPicked;
    std::function<void(PickFailure)> onAbandoned;
    // Where the grab reads its input on a thread of its own (ReadsOnItsThread) and this is set,
    // moves are told there instead of to onPointerMotion: the last of the moves read in one go,
    // or none, as the thread starts and once the time this handler last asked for has passed. It
    // answers how long to wait, in milliseconds, before it is called without a move (negative: not
    // at all); moves meanwhile are told as they come. It runs on that thread, so it must not touch
    // a widget; End() waits for it to return.
    std::function<int(std::optional<QPoint>)> onPointerMotionOnGrabThread;
};

class IInputGrab {
public:
    virtual ~IInputGrab() = default;

    // Covers the screen with an invisible surface that takes the pointer (showing a crosshair)
    // and the keyboard. False, with nothing left behind, when either can't be had, for example
    // because another program holds a grab. The handlers run while the grab lasts; they may call
    // End().
    virtual bool Begin(InputGrabHandlers handlers) = 0;
    virtual void End() = 0;
    virtual bool IsActive() const = 0;
    // Whether onPointerMotion is told of every move; callers that can't rely on it must ask the
    // screen where the pointer is.
    virtual bool ReportsPointerMotion() const { return false; }
    // Whether the grab under way reads the input on a thread of its own, where
    // onPointerMotionOnGrabThread is told of the moves. Presses and keys still reach their
    // handlers on the GUI thread.
    virtual bool ReadsOnItsThread() const { return false; }
    // Whether the grab hands over the picked colour itself, where the desktop picks and the
    // screen cannot be read: it then tells of no presses, keys or moves, only of the end.
    virtual bool PicksColour() const { return false; }
    // Why the last Begin failed.
    virtual PickFailure Refusal() const { return PickFailure::Busy; }
    // The window the next picks are made for, which a desktop's own picker is placed over;
    // null for none.
    virtual void SetParentWindow(QWindow* /*window*/) {}
};
