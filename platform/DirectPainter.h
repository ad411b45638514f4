// Pixels put straight onto a widget's part of its window on the screen, past the toolkit's
// window buffer and its repaint. A widget that changes often (the magnifier, at every pointer
// move) then costs one small request to the display server instead of a repaint and a flush of
// its window. What goes this way is not in the toolkit's buffer: the widget must still paint the
// same pixels from its state when it is asked to, after an expose for example.
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <cstdint>

class QWidget;

class IDirectPainter {
public:
    virtual ~IDirectPainter() = default;

    // Shows `image` over the whole of `widget`, whose size times its device pixel ratio it must
    // have, in Format_RGB32. False when this can't be done for the widget (not shown, a window
    // of another pixel layout, a fractional scale); the caller then repaints as usual.
    virtual bool Put(const QWidget& widget, const QImage& image) = 0;

    // Where a widget's pixels go on the screen, for pixels put from a thread other than the
    // GUI thread, which must not look at the widget itself.
    struct Spot {
        std::uint32_t window = 0;  // none: nothing can be put there
        QPoint at;                 // in the window's device pixels
        QSize size;                // in device pixels
    };
    // On the GUI thread: the spot of a widget for which Put would succeed now; an empty one
    // where it wouldn't. A spot stays right while the widget keeps its place, size and scale.
    virtual Spot SpotOf(const QWidget& /*widget*/) { return {}; }
    // From any thread: shows `image`, of the spot's size in Format_RGB32, at the spot. What is
    // put reaches the screen in the order of the calls, with the GUI thread's own drawing, at
    // the latest at the next Flush.
    virtual bool PutAt(const Spot& /*spot*/, const QImage& /*image*/) { return false; }
    virtual void Flush() {}
};
