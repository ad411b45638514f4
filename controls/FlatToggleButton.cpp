#include "controls/FlatToggleButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/DialogTemplate.h"
#include "platform/Messages.h"

CFlatToggleButton::CFlatToggleButton(QWidget* parent) : CFlatButtonBase(parent) {
    // The face covers the whole button: nothing behind it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CFlatToggleButton::SetLatched(int state) {
    m_nLatched = state;
    update();
}

void CFlatToggleButton::ShowLiveCaption(const QString& caption) {
    if (caption.isNull() == m_strLive.isNull() && caption == m_strLive) return;
    m_strLive = caption;
    if (!caption.isNull() && m_direct.HasPainter() && isVisible()) {
        const qreal ratio = devicePixelRatioF();
        const QSize device = (QSizeF(size()) * ratio).toSize();
        if (m_face.size() != device) m_face = QImage(device, QImage::Format_RGB32);
        m_face.setDevicePixelRatio(ratio);
        QPainter p(&m_face);
        PaintFace(p);
        p.end();
        if (m_direct.Put(m_face)) return;
    }
    m_direct.Repaint();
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
    m_nLatched = m_nLatched == 0 ? 1 : 0;
    update();
    SendMessage(AfxGetMainWnd(), WM_TOGGLE_CLICKED, static_cast<WPARAM>(GetDlgCtrlID(this)), 0);
}

// The space bar would click the button through the base class; the state flips only by mouse.
void CFlatToggleButton::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space) {
        e->accept();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void CFlatToggleButton::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space) {
        e->accept();
        return;
    }
    QAbstractButton::keyReleaseEvent(e);
}
