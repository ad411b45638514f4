#include "controls/FlatToggleButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "dialogkit/DialogTemplate.h"
#include "dialogkit/Messages.h"

CFlatToggleButton::CFlatToggleButton(QWidget* parent) : CFlatButtonBase(parent) {
    // The face covers the whole button: nothing behind it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CFlatToggleButton::SetLatched(int state) {
    m_nLatched = state;
    update();
}

void CFlatToggleButton::Flip() {
    SetLatched(m_nLatched == 0 ? 1 : 0);
    SendMessage(AfxGetMainWnd(), WM_TOGGLE_CLICKED, static_cast<WPARAM>(GetDlgCtrlID(this)), 0);
}

void CFlatToggleButton::ShowLiveCaption(const QString& caption) {
    if (caption.isNull() == m_strLive.isNull() && caption == m_strLive) return;
    m_strLive = caption;
    if (!caption.isNull() && m_direct.HasPainter() && isVisible() &&
        m_direct.Put(LiveFace(caption)))
        return;
    m_direct.Repaint();
}

CFlatToggleButton::FaceState CFlatToggleButton::CurrentFaceState() const {
    const qreal ratio = devicePixelRatioF();
    return {(QSizeF(size()) * ratio).toSize(),
            ratio,
            m_nLatched != 0,
            m_bHover,
            isEnabled(),
            IconsKey()};
}

const QImage& CFlatToggleButton::LiveFace(const QString& caption) {
    const FaceState state = CurrentFaceState();
    if (state != m_cachedState) {
        for (CachedFace& cached : m_cachedFaces) cached.caption = QString();
        m_cachedState = state;
    }
    for (const CachedFace& cached : m_cachedFaces) {
        if (!cached.caption.isNull() && cached.caption == caption) return cached.face;
    }
    // The oldest face makes way; its image is painted over in place.
    CachedFace& slot = m_cachedFaces[m_nNextCachedFace];
    m_nNextCachedFace = (m_nNextCachedFace + 1) % m_cachedFaces.size();
    if (slot.face.size() != state.device) slot.face = QImage(state.device, QImage::Format_RGB32);
    slot.face.setDevicePixelRatio(state.ratio);
    slot.caption = caption;
    QPainter p(&slot.face);
    PaintFace(p);
    return slot.face;
}

void CFlatToggleButton::changeEvent(QEvent* e) {
    // A new font, colour scheme or style changes every face: none that was put is kept.
    if (e->type() == QEvent::FontChange || e->type() == QEvent::PaletteChange ||
        e->type() == QEvent::StyleChange)
        m_cachedState = FaceState{};
    CFlatButtonBase::changeEvent(e);
}

void CFlatToggleButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PaintFace(p);
}

void CFlatToggleButton::PaintFace(QPainter& p) {
    // Only the latched state is drawn as pressed; the platform's own pressed state plays no part.
    const bool latched = m_nLatched != 0;
    // The lighter face shows only while the pointer is over a latched button.
    PaintFlat(p, (m_bHover && latched) ? m_crHotBack : m_crFace, latched, m_bHover || latched);
}

void CFlatToggleButton::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QAbstractButton::mouseReleaseEvent(e);
        return;
    }
    // The release is ours alone: the base class would emit clicked(), so only its pressed look
    // is undone here.
    setDown(false);
    e->accept();
    if (!rect().contains(e->position().toPoint())) return;
    Flip();
}

// The space bar flips the state when it comes up, as it clicks any other button; the base class
// would click() instead. The face shows no pressed look for it, as for a press of the mouse.
void CFlatToggleButton::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space) {
        if (!e->isAutoRepeat()) m_bSpaceDown = true;
        e->accept();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void CFlatToggleButton::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space) {
        e->accept();
        // A held space bar repeats its press and release; only the last release counts.
        if (e->isAutoRepeat() || !m_bSpaceDown) return;
        m_bSpaceDown = false;
        Flip();
        return;
    }
    QAbstractButton::keyReleaseEvent(e);
}

// A press whose release goes to another control completes nothing here.
void CFlatToggleButton::focusOutEvent(QFocusEvent* e) {
    m_bSpaceDown = false;
    CFlatButtonBase::focusOutEvent(e);
}
