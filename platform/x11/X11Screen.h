// The screen as the X server shows it: pointer and root-window pixels.
#pragma once

#include <memory>

#include "platform/Screen.h"
#include "platform/x11/X11DirectPainter.h"

class X11Screen : public IScreen {
public:
    X11Screen();
    ~X11Screen() override;
    X11Screen(const X11Screen&) = delete;
    X11Screen& operator=(const X11Screen&) = delete;

    QPoint CursorPos() override;
    void SetCursorPos(QPoint p) override;
    bool ReadRect(const QRect& r, QImage& into) override;
    IDirectPainter* DirectPainter() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    std::unique_ptr<X11DirectPainter> m_painter;
};
