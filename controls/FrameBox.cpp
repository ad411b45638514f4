#include "controls/FrameBox.h"

#include <QEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

CFrameBox::CFrameBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

CFrameBox::SLook CFrameBox::Look(QImage::Format format) const {
    return {title(),          palette().cacheKey(), isEnabled(),
            isActiveWindow(), devicePixelRatioF(),  format};
}

// The format of the image a paint of this widget goes into: the backing store's, or a grab's.
QImage::Format CFrameBox::TargetFormat() {
    QPainter painter(this);
    const QPaintEngine* engine = painter.paintEngine();
    const QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    return device && device->devType() == QInternal::Image
               ? static_cast<const QImage*>(device)->format()
               : QImage::Format_Invalid;
}

void CFrameBox::paintEvent(QPaintEvent* e) {
    // A checkable box changes with the pointer and the focus: it paints as Qt does.
    if (m_drawing || isCheckable()) {
        QGroupBox::paintEvent(e);
        return;
    }
    const QImage::Format format = TargetFormat();
    const SLook look = Look(format);
    if (!m_frame.isNull() && look == m_look) {
        QPainter painter(this);
        for (const QRect& r : e->region()) {
            painter.drawImage(QRectF(r), m_frame,
                              QRectF(QPointF(r.topLeft()) * look.dpr, QSizeF(r.size()) * look.dpr));
        }
        return;
    }
    // Qt paints the box this time, and once the event loop is back the copy is made by the
    // same painting, into an image of the same format: blending the frame's soft edges onto the
    // same pixels, it comes out the same to the last bit. A paint cannot make it: Qt refuses to
    // paint a widget again inside its own paint event.
    QGroupBox::paintEvent(e);
    if (format == QImage::Format_Invalid || m_copyPending) return;
    m_copyPending = true;
    QTimer::singleShot(0, this, [this, format] {
        m_copyPending = false;
        const SLook now = Look(format);
        QImage frame(size() * now.dpr, format);
        frame.setDevicePixelRatio(now.dpr);
        m_drawing = true;
        // The window's background beneath, as the window it lies on fills it.
        render(&frame, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        m_drawing = false;
        m_frame = std::move(frame);
        m_look = now;
    });
}

void CFrameBox::changeEvent(QEvent* e) {
    switch (e->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::PaletteChange:
        case QEvent::LayoutDirectionChange:
            m_frame = QImage();
            break;
        default:
            break;
    }
    QGroupBox::changeEvent(e);
}

void CFrameBox::resizeEvent(QResizeEvent* e) {
    m_frame = QImage();
    QGroupBox::resizeEvent(e);
}
