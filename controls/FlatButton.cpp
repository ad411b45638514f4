#include "controls/FlatButton.h"

#include <QPainter>

CFlatButton::CFlatButton(QWidget* parent) : CFlatButtonBase(parent) {
    m_crNormalBack = flat::ToPacked(m_crFace);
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
    const bool hot = m_bHover || pressed;
    PaintFlat(p, flat::ToQColor(hot ? m_crHotBack : m_crNormalBack), pressed, hot);
}
