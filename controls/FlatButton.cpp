/*
 * Fills the button with one of two stored backgrounds, at rest or hot, and leaves frame, icon and
 * caption to the base class.
 */
#include "controls/FlatButton.h"

#include <QPainter>

#include "platform/PackedColor.h"

CFlatButton::CFlatButton(QWidget* parent) : CFlatButtonBase(parent) {
    // Both start equal, so hovering leaves the fill unchanged until a setter changes one.
    m_crNormalBack = ToPacked(m_crFace);
    m_crHotBack = m_crNormalBack;
}

void CFlatButton::SetNormalBackColor(colour::PackedColor c, int repaint) {
    m_crNormalBack = c;
    if (repaint == 1) update();
}

void CFlatButton::SetHotBackColor(colour::PackedColor c, int repaint) {
    m_crHotBack = c;
    if (repaint == 1) update();
}

void CFlatButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool pressed = isDown();
    // The space bar presses without hover, so pressed alone must also select the hot look.
    const bool hot = m_bHover || pressed;
    PaintFlat(p, ToQColor(hot ? m_crHotBack : m_crNormalBack), pressed, hot);
}
