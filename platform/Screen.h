// What the colour picker needs of the screen: the pointer and the pixels under it.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

class IDirectPainter;

class IScreen {
public:
    virtual ~IScreen() = default;

    // Screen (root window) pixel coordinates.
    virtual QPoint CursorPos() = 0;
    virtual void SetCursorPos(QPoint p) = 0;

    // Copies the screen's pixels of r into `into`, which is made r's size; the parts of r off the
    // screen stay black. `into` is reused between calls and reallocated only when the size
    // changes, so a caller that reads every few milliseconds allocates nothing. False when the
    // pixels cannot be read. It may be called from any thread.
    virtual bool ReadRect(const QRect& r, QImage& into) = 0;

    // What can put pixels onto our own windows on this screen without a repaint; none where the
    // screen offers no such way. It lives as long as the screen.
    virtual IDirectPainter* DirectPainter() { return nullptr; }
};
