// The screen as the X server shows it: pointer and root-window pixels over Qt's own connection.
#pragma once

#include <xcb/xcb.h>

#include "platform/Screen.h"

// Qt's xcb connection and the root window of its screen; null / 0 when Qt runs on another
// platform (offscreen tests).
xcb_connection_t* QtXcbConnection();
xcb_window_t QtXcbRoot(xcb_connection_t* c);

class X11Screen : public IScreen {
public:
    X11Screen();
    ~X11Screen() override;
    X11Screen(const X11Screen&) = delete;
    X11Screen& operator=(const X11Screen&) = delete;

    QPoint CursorPos() override;
    void SetCursorPos(QPoint p) override;
    bool ReadRect(const QRect& r, QImage& into) override;

private:
    bool RefreshRootSize();
    bool ReadPart(const QRect& r, QImage& into) const;
    bool CopyRows(const xcb_get_image_reply_t& reply, const QRect& part, const QRect& r,
                  QImage& into) const;

    xcb_connection_t* PixelConnection() const;

    xcb_connection_t* m_connection = nullptr;
    // Pixels are read over a connection of our own: a reply there is read by the thread that
    // waits for it, while on Qt's connection its event thread must wake up and hand it over.
    mutable xcb_connection_t* m_pixelConnection = nullptr;
    xcb_window_t m_root = 0;
    QSize m_rootSize;
    // Only the common true-colour layout is read: 32 bits per pixel, red in the third byte.
    bool m_bPixelsReadable = false;
};
