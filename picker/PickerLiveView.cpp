#include "picker/PickerLiveView.h"

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QWindow>
#include <cstring>

#include "controls/DirectView.h"
#include "controls/FlatToggleButton.h"
#include "picker/PickerSwatch.h"
#include "platform/QtString.h"
#include "platform/Screen.h"

namespace {

// Copies the pixels into an image of the same size that `to` keeps, so that nothing is
// allocated per frame.
void CopyPixels(const QImage& from, QImage& to) {
    if (from.format() != QImage::Format_RGB32) {
        to = from.convertToFormat(QImage::Format_RGB32);
        return;
    }
    if (to.size() != from.size() || to.format() != QImage::Format_RGB32)
        to = QImage(from.size(), QImage::Format_RGB32);
    for (int y = 0; y < from.height(); ++y) {
        std::memcpy(to.scanLine(y), from.constScanLine(y),
                    static_cast<std::size_t>(from.width()) * 4);
    }
}

}  // namespace

CPickerLiveView::CPickerLiveView(IScreen& screen, CPickerSwatch& swatch, CFlatToggleButton& button,
                                 QSize readSize)
    : m_screen(screen), m_swatch(swatch), m_button(button), m_readSize(readSize) {}

bool CPickerLiveView::Begin(const SMagnifierFrames& frames, QPoint pointer) {
    m_painter = m_screen.DirectPainter();
    if (!m_painter) return false;
    m_onGrabThread.pending = pointer;
    m_onGrabThread.frames = frames;
    m_onGrabThread.frames.sinceFrame.invalidate();
    {
        const std::lock_guard lock(m_lock);
        m_showing = true;
        m_source = QImage();
        m_caption = QString();
    }
    FollowSwatch();
    FollowButton();
    m_swatch.installEventFilter(this);
    m_button.installEventFilter(this);
    FollowWindowOf(m_swatch, m_window, *this);
    m_onAboutToBlock =
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                &CPickerLiveView::PutAgain);
    return true;
}

void CPickerLiveView::ShowMagnifier() {
    m_swatch.SetMagnified(TakeSource() ? &m_guiSource : nullptr);
}

bool CPickerLiveView::TakeSource() {
    const std::lock_guard lock(m_lock);
    if (m_source.isNull()) return false;
    CopyPixels(m_source, m_guiSource);
    return true;
}

QPoint CPickerLiveView::End() {
    {
        const std::lock_guard lock(m_lock);
        m_showing = false;
        m_swatchSpot = {};
        m_buttonSpot = {};
    }
    disconnect(m_onAboutToBlock);
    m_putAgainDue = false;
    m_swatch.removeEventFilter(this);
    m_button.removeEventFilter(this);
    if (m_window) m_window->removeEventFilter(this);
    m_window = nullptr;
    return m_onGrabThread.frames.last;
}

std::function<int(std::optional<QPoint>)> CPickerLiveView::GrabThreadMotionHandler() {
    return [this](std::optional<QPoint> moved) { return OnGrabThreadMotion(moved); };
}

int CPickerLiveView::OnGrabThreadMotion(std::optional<QPoint> moved) {
    auto& t = m_onGrabThread;
    if (moved) t.pending = moved;
    if (!t.pending) return -1;
    if (t.frames.sinceFrame.isValid()) {
        const qint64 rest = kMagnifierPeriodMs - t.frames.sinceFrame.elapsed();
        if (rest > 0) return static_cast<int>(rest);
    }
    ShowFrame(*std::exchange(t.pending, std::nullopt));
    return -1;
}

// What the picker's tick does on the GUI thread, with puts at the spots instead of the widgets.
void CPickerLiveView::ShowFrame(QPoint p) {
    SMagnifierFrames& f = m_onGrabThread.frames;
    const std::optional<colour::PackedColor> color = f.Read(m_screen, p, m_readSize);
    if (!color) return;
    const bool newColour = f.Take(*color);
    if (newColour) TellPointerColour(*color);
    bool captionShown = true;
    bool frameShown = false;
    {
        const std::lock_guard lock(m_lock);
        if (newColour) {
            m_caption = ToQString(f.text);
            captionShown = PutCaption();
        }
        CopyPixels(f.image, m_source);
        frameShown = PutFrame();
    }
    m_painter->Flush();
    if (captionShown && frameShown) return;
    QMetaObject::invokeMethod(
        this, [this, captionShown, frameShown] { ShowLeftOver(!captionShown, !frameShown); },
        Qt::QueuedConnection);
}

bool CPickerLiveView::PutFrame() {
    if (!m_swatchSpot.window || m_source.isNull()) return false;
    if (m_frame.size() != m_swatchSpot.size) {
        m_frame = QImage(m_swatchSpot.size, QImage::Format_RGB32);
        m_frame.setDevicePixelRatio(m_swatchRatio);
    }
    return CPickerSwatch::ComposeWholeBlocks(m_source, m_swatchSize, m_swatchRatio, m_frame) &&
           m_painter->PutAt(m_swatchSpot, m_frame);
}

bool CPickerLiveView::PutCaption() {
    if (!m_buttonSpot.window || m_caption.isNull()) return false;
    const QImage* face = m_faces.Composed(m_caption);
    return face && m_painter->PutAt(m_buttonSpot, *face);
}

// The widgets show the latest as Qt would have shown it without the grab's thread; under the
// lock, so that no put of that thread comes between.
void CPickerLiveView::ShowLeftOver(bool caption, bool frame) {
    const std::lock_guard lock(m_lock);
    if (!m_showing) return;
    if (caption && !m_caption.isNull()) m_button.ShowLiveCaption(m_caption);
    if (frame && !m_source.isNull()) {
        CopyPixels(m_source, m_guiSource);
        m_swatch.ShowMagnified(&m_guiSource);
    }
}

void CPickerLiveView::FollowSwatch() {
    const IDirectPainter::Spot spot = m_painter->SpotOf(m_swatch);
    const std::lock_guard lock(m_lock);
    m_swatchSpot = spot;
    m_swatchSize = m_swatch.size();
    m_swatchRatio = m_swatch.devicePixelRatioF();
}

void CPickerLiveView::FollowButton() {
    const IDirectPainter::Spot spot = m_painter->SpotOf(m_button);
    // The glyphs are drawn here, on the GUI thread, as the face changes.
    const CCaptionFaces& faces = m_button.CaptionFaces();
    const std::lock_guard lock(m_lock);
    m_buttonSpot = spot;
    m_faces = faces;
}

// Just before a widget paints: it paints the latest pixels or caption, as it would without the
// grab's thread.
void CPickerLiveView::HandToPaint(const QObject* widget) {
    if (widget == &m_swatch) {
        if (m_swatch.GetMode() == CPickerSwatch::Mode::Magnifier && TakeSource())
            m_swatch.SetMagnified(&m_guiSource);
        return;
    }
    QString caption;
    {
        const std::lock_guard lock(m_lock);
        caption = m_caption;
    }
    if (!caption.isNull()) m_button.SetLiveCaption(caption);
}

bool CPickerLiveView::eventFilter(QObject* watched, QEvent* event) {
    const bool swatch = watched == &m_swatch;
    const bool button = watched == &m_button;
    switch (event->type()) {
        case QEvent::Paint:
            if (!swatch && !button) break;
            swatch ? FollowSwatch() : FollowButton();
            HandToPaint(watched);
            m_putAgainDue = true;
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            if (!swatch && !button) break;
            FollowWindowOf(m_swatch, m_window, *this);
            swatch ? FollowSwatch() : FollowButton();
            break;
        case QEvent::Expose:
            // Qt answers an expose with what its buffer holds, which is behind what was put;
            // marked for repainting first, the widgets' parts are painted before Qt sends them.
            if (watched == m_window) {
                m_swatch.update();
                m_button.update();
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

// Why the order holds: Qt paints a widget into its window's buffer and makes the request that
// sends that buffer to the window in the same pass of the event loop (its repaint manager
// paints, then flushes), on its own connection to the X server, which the painter puts on too;
// the server takes one connection's requests in the order they are made. The event loop is
// about to wait here, so every paint of the passes before has had its request made, and what is
// put now comes after it; with the lock held, after every put of the grab's thread as well. The
// last frame and caption are on top, and Flush sends them now rather than at the next request.
void CPickerLiveView::PutAgain() {
    if (!std::exchange(m_putAgainDue, false)) return;
    {
        const std::lock_guard lock(m_lock);
        if (!m_showing) return;
        PutFrame();
        PutCaption();
    }
    m_painter->Flush();
}

void CPickerLiveView::TellPointerColour(colour::PackedColor colour) {
    {
        const std::lock_guard lock(m_lock);
        m_pointerColour = colour;
        if (std::exchange(m_watchingRest, true)) return;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_onRestWatch) m_onRestWatch();
        },
        Qt::QueuedConnection);
}

colour::PackedColor CPickerLiveView::PointerColour() const {
    const std::lock_guard lock(m_lock);
    return m_pointerColour;
}

bool CPickerLiveView::EndRestWatch(colour::PackedColor rest) {
    const std::lock_guard lock(m_lock);
    if (m_pointerColour != rest) return false;
    m_watchingRest = false;
    return true;
}

void CPickerLiveView::StopRestWatch() {
    const std::lock_guard lock(m_lock);
    m_watchingRest = false;
}
