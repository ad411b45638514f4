#include "platform/x11/X11DirectPainter.h"

#include <xcb/xcb.h>

#include <QAbstractEventDispatcher>
#include <QWidget>
#include <QWindow>
#include <cmath>

#include "platform/x11/Xcb.h"

namespace {

// The common true-colour layout Format_RGB32 has: depth 24 in 32-bit pixels, least significant
// byte first, blue in the low byte.
bool LaidOutAsRgb32(xcb_connection_t* c, xcb_window_t window) {
    const auto geometry = XcbTake(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    return geometry && geometry->depth == 24 &&
           xcb_get_setup(c)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST &&
           XcbBitsPerPixel(c, geometry->depth) == 32;
}

}  // namespace

X11DirectPainter::X11DirectPainter() : m_connection(QtXcbConnection()) {
    if (!m_connection) return;
    // In four-byte units; the request's own fields take six of them.
    const std::uint32_t units = xcb_get_maximum_request_length(m_connection);
    m_maxRequestBytes = units > 6 ? (units - 6) * 4 : 0;
    // What is put in one turn of the event loop (the magnifier and the caption, at a pointer
    // move) goes to the server in one write, before the loop waits for the next event.
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance()) {
        m_flushOnWait = QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, [this] {
            if (!m_flushPending) return;
            m_flushPending = false;
            xcb_flush(m_connection);
        });
    }
}

X11DirectPainter::~X11DirectPainter() {
    QObject::disconnect(m_flushOnWait);
    if (m_gc) xcb_free_gc(m_connection, m_gc);
    if (m_connection) xcb_flush(m_connection);
}

bool X11DirectPainter::Usable(std::uint32_t window) {
    if (window == m_checkedWindow) return m_checkedUsable;
    m_checkedWindow = window;
    m_checkedUsable = LaidOutAsRgb32(m_connection, window);
    if (m_checkedUsable && !m_gc) {
        // A graphics context serves every drawable of its depth on the screen it was made for;
        // ours go no further than the one screen Qt uses.
        m_gc = xcb_generate_id(m_connection);
        const std::uint32_t noExposures = 0;
        xcb_create_gc(m_connection, m_gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    }
    return m_checkedUsable;
}

IDirectPainter::Spot X11DirectPainter::SpotOf(const QWidget& widget) {
    if (!m_connection || !widget.isVisible()) return {};
    const QWidget* top = widget.window();
    const QWindow* handle = top->windowHandle();
    if (!handle || !handle->isExposed()) return {};
    // A fractional scale rounds the widget's place differently from Qt's own painting.
    const qreal ratio = widget.devicePixelRatioF();
    if (ratio != std::round(ratio)) return {};
    const int scale = static_cast<int>(ratio);
    const auto window = static_cast<xcb_window_t>(handle->winId());
    if (!Usable(window)) return {};
    return {window, widget.mapTo(top, QPoint(0, 0)) * scale, widget.size() * scale};
}

bool X11DirectPainter::Put(const QWidget& widget, const QImage& image) {
    const Spot spot = SpotOf(widget);
    if (!spot.window || !PutAt(spot, image)) return false;
    if (m_flushOnWait)
        m_flushPending = true;
    else
        xcb_flush(m_connection);
    return true;
}

bool X11DirectPainter::PutAt(const Spot& spot, const QImage& image) {
    if (!spot.window || image.format() != QImage::Format_RGB32 || image.size() != spot.size)
        return false;
    const auto bytes = static_cast<std::uint32_t>(image.sizeInBytes());
    if (image.bytesPerLine() != qsizetype(image.width()) * 4 || bytes > m_maxRequestBytes)
        return false;
    // m_gc is made before the first spot is handed out and never changes after.
    xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, spot.window, m_gc,
                  static_cast<std::uint16_t>(image.width()),
                  static_cast<std::uint16_t>(image.height()),
                  static_cast<std::int16_t>(spot.at.x()), static_cast<std::int16_t>(spot.at.y()), 0,
                  24, bytes, image.constBits());
    return true;
}

void X11DirectPainter::Flush() {
    if (m_connection) xcb_flush(m_connection);
}
