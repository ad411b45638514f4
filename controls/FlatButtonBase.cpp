/*
 * Paints the flat face and decides when it is lit. Pointer and focus events feed two sources, the
 * pointer flag and the keyboard focus tracker; UpdateHot joins them into m_bHover and asks for a
 * repaint on a change. Painting reads m_bHover for the frame, while the caller passes the pressed
 * state, the fill and the choice of hot icon. The face is painted in two steps, ground with icon
 * first and caption after, so the first can be had alone.
 */
#include "controls/FlatButtonBase.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include "res/Pictures.h"

namespace flat {

namespace {

// The top and left lines stop one pixel short, so the top right and bottom left corners belong to
// bottomRight. On a 10 by 10 rectangle at the origin the top line covers columns 0 to 8 and the
// right line column 9.
void DrawFrame(QPainter& p, const QRect& r, QColor topLeft, QColor bottomRight) {
    p.fillRect(r.left(), r.top(), r.width() - 1, 1, topLeft);
    p.fillRect(r.left(), r.top(), 1, r.height() - 1, topLeft);
    p.fillRect(r.right(), r.top(), 1, r.height(), bottomRight);
    p.fillRect(r.left(), r.bottom(), r.width(), 1, bottomRight);
}

}  // namespace

CaptionPlace PaintFaceWithoutText(QAbstractButton* button, QPainter& p, bool captioned, QColor fill,
                                  Frame frame, bool shifted, const QPixmap& icon, QColor shadow,
                                  QColor highlight) {
    const QRect item = button->rect();
    p.fillRect(item, fill);
    if (frame == Frame::Sunken) DrawFrame(p, item, shadow, highlight);
    if (frame == Frame::Raised) DrawFrame(p, item, highlight, shadow);

    QRect captionRect = item;
    if (!icon.isNull()) {
        const QSize is = icon.deviceIndependentSize().toSize();
        QPoint at;
        if (captioned) {
            at.setX(item.left() + 3);
            // A 16 pixel icon takes columns 3 to 18 and the caption's rectangle starts at 19, so
            // the caption is centred in what is left, not on the whole button.
            captionRect.setLeft(item.left() + is.width() + 3);
        } else {
            at.setX(item.left() + (item.width() - is.width()) / 2);
        }
        at.setY(item.top() + (item.height() - is.height()) / 2);
        if (shifted) at += QPoint(1, 1);
        if (!button->isEnabled()) {
            QStyleOption opt;
            opt.initFrom(button);
            p.drawPixmap(at, button->style()->generatedIconPixmap(QIcon::Disabled, icon, &opt));
        } else {
            p.drawPixmap(at, icon);
        }
    }
    // Icon and caption move by the same pixel, which keeps their spacing. The moved rectangle runs
    // past the right and bottom edges; the intersection cuts it back to inside the frame.
    if (shifted) captionRect.translate(1, 1);
    // The icon ends where the caption's rectangle begins, shifted or not.
    return {captionRect, captionRect & item.adjusted(1, 1, -1, -1)};
}

void PaintFace(QAbstractButton* button, QPainter& p, const QString& caption, QColor fill,
               Frame frame, bool shifted, const QPixmap& icon, QColor text, QColor shadow,
               QColor highlight) {
    const QRect captionRect = PaintFaceWithoutText(button, p, !caption.isEmpty(), fill, frame,
                                                   shifted, icon, shadow, highlight)
                                  .rect;
    if (caption.isEmpty()) return;
    const int flags = kCaptionFlags;
    p.setFont(button->font());
    if (!button->isEnabled()) {
        // Embossed like the platform's disabled text: a highlight one pixel down and right,
        // the shadow on top.
        p.setPen(highlight);
        p.drawText(captionRect.translated(1, 1), flags, caption);
        p.setPen(shadow);
    } else {
        p.setPen(text);
    }
    p.drawText(captionRect, flags, caption);
}

bool MayLightUp(bool alreadyLit) {
    // A lit button is excused from this check. mouseMoveEvent asks with false, so a press dragged
    // out and back in leaves the pointer flag off while the left button is held.
    if (!alreadyLit && (QApplication::mouseButtons() & Qt::LeftButton)) return false;
    return QApplication::activeWindow() != nullptr;
}

}  // namespace flat

CFlatButtonBase::CFlatButtonBase(QWidget* parent) : QAbstractButton(parent) {
    // The face colours are taken once: a later change of the colour scheme leaves them alone.
    const QPalette pal = palette();
    m_faceColor = pal.color(QPalette::Button);
    m_normalTextColor = pal.color(QPalette::ButtonText);
    m_hotTextColor = m_normalTextColor;
    m_shadowColor = pal.color(QPalette::Dark);
    m_highlightColor = pal.color(QPalette::Light);
    // Mouse moves tell us when the pointer leaves during a press and when an application that
    // was in the background becomes active under a resting pointer.
    setMouseTracking(true);
}

bool CFlatButtonBase::SetIcons(int idHot, int idRest) {
    // The face lays an icon out at 16 logical pixels; on a scaled screen a larger rendering
    // keeps it sharp.
    const qreal dpr = devicePixelRatioF();
    const auto load = [dpr](int id) {
        // At a ratio of 1.5 this asks for 24 pixels; the ratio set on the pixmap makes it measure
        // 16 again in the layout.
        QPixmap pm = res::LoadIconPicture(id, qRound(16 * dpr));
        pm.setDevicePixelRatio(dpr);
        return pm;
    };
    const QPixmap hot = load(idHot);
    SetIconHandles(hot, idRest != 0 ? load(idRest) : QPixmap());
    // Only the hot icon decides the result; a null rest icon is replaced by the hot one.
    return !hot.isNull();
}

void CFlatButtonBase::SetIconHandles(const QPixmap& hot, const QPixmap& rest) {
    m_iconHot = hot;
    m_iconRest = rest.isNull() ? hot : rest;
    update();
}

void CFlatButtonBase::SetTipText(const QString* text, bool activate) {
    if (!text) return;
    setToolTip(activate ? *text : QString());
}

QSize CFlatButtonBase::sizeHint() const {
    // Measures text(), not Caption(), so an overriding caption leaves the hint alone. Text of 40
    // by 15 with a 16 pixel icon gives 68 by 24.
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic, this->text());
    const QSize icon = m_iconHot.deviceIndependentSize().toSize();
    return {text.width() + icon.width() + 12, std::max(text.height(), icon.height()) + 8};
}

flat::Frame CFlatButtonBase::FlatFrame(bool sunken) const {
    if (sunken) return flat::Frame::Sunken;
    return m_bHover ? flat::Frame::Raised : flat::Frame::None;
}

void CFlatButtonBase::PaintFlat(QPainter& p, QColor fill, bool sunken, bool hot) {
    flat::PaintFace(this, p, Caption(), fill, FlatFrame(sunken), sunken,
                    hot ? m_iconHot : m_iconRest, TextColor(hot), m_shadowColor, m_highlightColor);
}

flat::CaptionPlace CFlatButtonBase::PaintFlatWithoutText(QPainter& p, QColor fill, bool sunken,
                                                         bool hot) {
    return flat::PaintFaceWithoutText(this, p, true, fill, FlatFrame(sunken), sunken,
                                      hot ? m_iconHot : m_iconRest, m_shadowColor,
                                      m_highlightColor);
}

void CFlatButtonBase::SetHover(bool on) {
    m_pointerOver = on;
    UpdateHot();
}

void CFlatButtonBase::UpdateHot() {
    // Either source alone keeps the button lit: the pointer's leaving changes nothing while the
    // keyboard focus still shows.
    const bool hot = m_pointerOver || m_keyboardFocus.Shows(hasFocus());
    if (m_bHover == hot) return;
    m_bHover = hot;
    update();
}

void CFlatButtonBase::enterEvent(QEnterEvent* e) {
    QAbstractButton::enterEvent(e);
    if (flat::MayLightUp(m_pointerOver)) SetHover(true);
}

void CFlatButtonBase::leaveEvent(QEvent* e) {
    QAbstractButton::leaveEvent(e);
    SetHover(false);
}

void CFlatButtonBase::mouseMoveEvent(QMouseEvent* e) {
    QAbstractButton::mouseMoveEvent(e);
    // While a press holds the pointer, Qt reports the leave only at the release; the frame has
    // to go as soon as the pointer is outside.
    if (!rect().contains(e->position().toPoint())) {
        SetHover(false);
    } else if (!m_pointerOver && flat::MayLightUp(false)) {
        SetHover(true);
    }
}

void CFlatButtonBase::focusInEvent(QFocusEvent* e) {
    QAbstractButton::focusInEvent(e);
    m_keyboardFocus.FocusIn(e->reason(), hasFocus());
    UpdateHot();
}

void CFlatButtonBase::focusOutEvent(QFocusEvent* e) {
    QAbstractButton::focusOutEvent(e);
    // The tracker is told first because SetHover recomputes the look from it. The pointer flag is
    // dropped even if the pointer is still there; a later mouse move can set it again.
    m_keyboardFocus.FocusOut(e->reason());
    SetHover(false);
}
