#include "platform/x11/X11Screen.h"

#include <xcb/xcb.h>

#include <QCursor>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/x11/Xcb.h"

namespace {

const xcb_visualtype_t* RootVisual(const xcb_screen_t& screen) {
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(&screen); d.rem > 0;
         xcb_depth_next(&d)) {
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem > 0;
             xcb_visualtype_next(&v)) {
            if (v.data->visual_id == screen.root_visual) return v.data;
        }
    }
    return nullptr;
}

}  // namespace

struct X11Screen::Impl {
    Impl();
    QPoint CursorPos();
    void SetCursorPos(QPoint p);
    bool ReadRect(const QRect& r, QImage& into);
    bool RefreshRootSize();
    bool ReadPart(const QRect& r, QImage& into) const;
    bool CopyRows(const xcb_get_image_reply_t& reply, const QRect& part, const QRect& r,
                  QImage& into) const;
    xcb_connection_t* PixelConnection() const;

    xcb_connection_t* m_connection = nullptr;
    // Pixels are read over a connection of our own: a reply there is read by the thread that
    // waits for it, while on Qt's connection its event thread must wake up and hand it over.
    mutable XcbConnection m_pixelConnection;
    xcb_window_t m_root = 0;
    // Pixels are read on the GUI thread and on the grab's: one read at a time, for the root's
    // size and the connection of our own are shared.
    std::mutex m_readLock;
    QSize m_rootSize;
    // Only the common true-colour layout is read: 32 bits per pixel, red in the third byte.
    bool m_pixelsReadable = false;
};

X11Screen::Impl::Impl() : m_connection(QtXcbConnection()), m_root(QtXcbRoot()) {
    const xcb_screen_t* screen = QtXcbScreen();
    const xcb_visualtype_t* visual = screen ? RootVisual(*screen) : nullptr;
    if (!visual) return;
    m_rootSize = QSize(screen->width_in_pixels, screen->height_in_pixels);
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    m_pixelsReadable = XcbBitsPerPixel(m_connection, screen->root_depth) == 32 &&
                       setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST &&
                       visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
                       visual->blue_mask == 0xFF;
}

QPoint X11Screen::Impl::CursorPos() {
    if (!m_root) return QCursor::pos();
    auto reply = XcbTake(
        xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr));
    return reply ? QPoint(reply->root_x, reply->root_y) : QPoint();
}

void X11Screen::Impl::SetCursorPos(QPoint p) {
    if (!m_root) {
        QCursor::setPos(p);
        return;
    }
    // The server keeps the pointer on the screen, so -1 at the left edge simply stays at 0.
    xcb_warp_pointer(m_connection, XCB_NONE, m_root, 0, 0, 0, 0, static_cast<std::int16_t>(p.x()),
                     static_cast<std::int16_t>(p.y()));
    xcb_flush(m_connection);
}

xcb_connection_t* X11Screen::Impl::PixelConnection() const {
    if (!m_pixelConnection) {
        XcbConnection own(xcb_connect(nullptr, nullptr));
        // Fall back to Qt's connection; the reads still work, only dearer.
        if (xcb_connection_has_error(own.get())) return m_connection;
        m_pixelConnection = std::move(own);
    }
    return m_pixelConnection.get();
}

bool X11Screen::Impl::RefreshRootSize() {
    auto geometry = XcbTake(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_root), nullptr));
    if (!geometry) return false;
    const QSize size(geometry->width, geometry->height);
    const bool changed = size != m_rootSize;
    m_rootSize = size;
    return changed;
}

bool X11Screen::Impl::ReadRect(const QRect& r, QImage& into) {
    if (!m_pixelsReadable || r.isEmpty()) return false;
    const std::lock_guard lock(m_readLock);
    if (into.size() != r.size() || into.format() != QImage::Format_RGB32)
        into = QImage(r.size(), QImage::Format_RGB32);
    if (ReadPart(r, into)) return true;
    // The screen may have been resized since we last looked at it.
    return RefreshRootSize() && ReadPart(r, into);
}

bool X11Screen::Impl::ReadPart(const QRect& r, QImage& into) const {
    // xcb_get_image fails for any region reaching past the root, so only the part on the screen
    // is asked for.
    const QRect part = r & QRect(QPoint(0, 0), m_rootSize);
    if (part != r) into.fill(Qt::black);
    if (part.isEmpty()) return true;
    xcb_generic_error_t* error = nullptr;
    xcb_connection_t* c = PixelConnection();
    const auto reply = XcbTake(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, static_cast<std::int16_t>(part.x()),
                      static_cast<std::int16_t>(part.y()), static_cast<std::uint16_t>(part.width()),
                      static_cast<std::uint16_t>(part.height()), ~0u),
        &error));
    const auto refusal = XcbTake(error);
    return reply && CopyRows(*reply, part, r, into);
}

bool X11Screen::Impl::CopyRows(const xcb_get_image_reply_t& reply, const QRect& part,
                               const QRect& r, QImage& into) const {
    const auto* data = xcb_get_image_data(&reply);
    const int length = xcb_get_image_data_length(&reply);
    const int stride = length / part.height();
    if (stride < part.width() * 4) return false;
    const int dx = part.x() - r.x();
    const int dy = part.y() - r.y();
    for (int row = 0; row < part.height(); ++row) {
        auto* out = reinterpret_cast<std::uint32_t*>(into.scanLine(dy + row)) + dx;
        const std::uint8_t* in = data + static_cast<std::ptrdiff_t>(row) * stride;
        std::memcpy(out, in, static_cast<std::size_t>(part.width()) * 4);
        // The X server leaves the pad byte undefined; Qt expects it opaque.
        for (int x = 0; x < part.width(); ++x) out[x] |= 0xFF000000u;
    }
    return true;
}

X11Screen::X11Screen()
    : d(std::make_unique<Impl>()), m_painter(std::make_unique<X11DirectPainter>()) {}
X11Screen::~X11Screen() = default;

QPoint X11Screen::CursorPos() {
    return d->CursorPos();
}
void X11Screen::SetCursorPos(QPoint p) {
    d->SetCursorPos(p);
}
bool X11Screen::ReadRect(const QRect& r, QImage& into) {
    return d->ReadRect(r, into);
}
IDirectPainter* X11Screen::DirectPainter() {
    return m_painter.get();
}
