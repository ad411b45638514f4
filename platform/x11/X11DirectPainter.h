// Direct painting on X11: the pixels go to the widget's top-level X window in one PutImage on
// Qt's own connection, so they are ordered with Qt's own drawing into that window. Those put on
// the GUI thread are sent at the latest when the event loop is about to wait; xcb takes requests
// from any thread, in turn.
#pragma once

#include <QMetaObject>
#include <cstdint>

#include "platform/DirectPainter.h"

struct xcb_connection_t;

class X11DirectPainter : public IDirectPainter {
public:
    X11DirectPainter();
    ~X11DirectPainter() override;
    X11DirectPainter(const X11DirectPainter&) = delete;
    X11DirectPainter& operator=(const X11DirectPainter&) = delete;

    bool Put(const QWidget& widget, const QImage& image) override;
    Spot SpotOf(const QWidget& widget) override;
    bool PutAt(const Spot& spot, const QImage& image) override;
    void Flush() override;

private:
    bool Usable(std::uint32_t window);

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_gc = 0;
    // The window last checked, and whether its pixels are laid out as a Format_RGB32 image.
    std::uint32_t m_checkedWindow = 0;
    bool m_checkedUsable = false;
    std::uint32_t m_maxRequestBytes = 0;
    QMetaObject::Connection m_flushOnWait;
    bool m_flushPending = false;
};
