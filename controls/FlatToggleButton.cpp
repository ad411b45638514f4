#include "controls/FlatToggleButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "controls/FlatButton.h"
#include "platform/DialogTemplate.h"
#include "platform/Messages.h"
#include "res/Pictures.h"

CFlatToggleButton::CFlatToggleButton(QWidget* parent) : QAbstractButton(parent) {
    // Fixed at construction, like the push buttons' colours.
    const QPalette pal = palette();
    m_crNormalBack = pal.color(QPalette::Button);
    m_crNormalText = pal.color(QPalette::ButtonText);
    m_crHotText = m_crNormalText;
    m_crShadow = pal.color(QPalette::Dark);
    m_crHighlight = pal.color(QPalette::Light);
    setMouseTracking(true);
}

void CFlatToggleButton::SetLatched(int state) {
    m_nLatched = state;
    update();
}

bool CFlatToggleButton::SetIcons(int idHot, int idRest) {
    const QPixmap hot = res::LoadIconPicture(idHot);
    SetIconHandles(hot, idRest != 0 ? res::LoadIconPicture(idRest) : QPixmap());
    return !hot.isNull();
}

void CFlatToggleButton::SetIconHandles(const QPixmap& hot, const QPixmap& rest) {
    m_hIconHot = hot;
    m_hIconRest = rest.isNull() ? hot : rest;
    update();
}

void CFlatToggleButton::SetTipText(const QString* text, bool activate) {
    if (!text) return;
    setToolTip(activate ? *text : QString());
}

QSize CFlatToggleButton::sizeHint() const {
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic, this->text());
    const QSize icon = m_hIconHot.deviceIndependentSize().toSize();
    return {text.width() + icon.width() + 12, std::max(text.height(), icon.height()) + 8};
}

void CFlatToggleButton::paintEvent(QPaintEvent*) {
    // Only the latched state is drawn as pressed; the platform's own pressed state plays no part.
    QPainter p(this);
    const bool latched = m_nLatched != 0;
    const bool hot = m_bHover || latched;
    const flat::Frame frame = latched    ? flat::Frame::Sunken
                              : m_bHover ? flat::Frame::Raised
                                         : flat::Frame::None;
    flat::PaintFace(this, p, (m_bHover && latched) ? m_crHotBack : m_crNormalBack, frame, latched,
                    hot ? m_hIconHot : m_hIconRest, hot ? m_crHotText : m_crNormalText, m_crShadow,
                    m_crHighlight);
}

void CFlatToggleButton::SetHover(bool on) {
    if (m_bHover == on) return;
    m_bHover = on;
    update();
}

void CFlatToggleButton::enterEvent(QEnterEvent* e) {
    QAbstractButton::enterEvent(e);
    if (flat::MayLightUp(m_bHover)) SetHover(true);
}

void CFlatToggleButton::leaveEvent(QEvent* e) {
    QAbstractButton::leaveEvent(e);
    SetHover(false);
}

void CFlatToggleButton::mouseMoveEvent(QMouseEvent* e) {
    QAbstractButton::mouseMoveEvent(e);
    if (!rect().contains(e->position().toPoint())) {
        SetHover(false);
    } else if (!m_bHover && flat::MayLightUp(false)) {
        SetHover(true);
    }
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

void CFlatToggleButton::focusOutEvent(QFocusEvent* e) {
    QAbstractButton::focusOutEvent(e);
    SetHover(false);
}
