// Pixels put straight onto a widget's part of its window on the screen, past the toolkit's
// window buffer and its repaint. A widget that changes often (the magnifier, at every pointer
// move) then costs one small request to the display server instead of a repaint and a flush of
// its window. What goes this way is not in the toolkit's buffer: the widget must still paint the
// same pixels from its state when it is asked to, after an expose for example.
#pragma once

#include <QImage>

class QWidget;

class IDirectPainter {
public:
    virtual ~IDirectPainter() = default;

    // Shows `image` over the whole of `widget`, whose size times its device pixel ratio it must
    // have, in Format_RGB32. False when this can't be done for the widget (not shown, a window
    // of another pixel layout, a fractional scale); the caller then repaints as usual.
    virtual bool Put(const QWidget& widget, const QImage& image) = 0;
};
