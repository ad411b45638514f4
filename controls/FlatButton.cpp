/*
 * Holds two backgrounds, both the construction-time face colour until set, and paints the hot one
 * while the button is lit or held down. A colour set with repaint other than 1 waits for the next
 * paint.
 */
#include "controls/FlatButton.h"

#include <QPainter>

#include "platform/PackedColor.h"

CFlatButton::CFlatButton(QWidget* parent) : CFlatButtonBase(parent) {
    m_normalBackColor = ToPacked(m_faceColor);
    m_hotBackColor = m_normalBackColor;
}

void CFlatButton::SetNormalBackColor(colour::PackedColor c, int repaint) {
    m_normalBackColor = c;
    if (repaint == 1) update();
}

void CFlatButton::SetHotBackColor(colour::PackedColor c, int repaint) {
    m_hotBackColor = c;
    if (repaint == 1) update();
}

void CFlatButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool pressed = isDown();
    const bool hot = m_bHover || pressed;
    PaintFlat(p, ToQColor(hot ? m_hotBackColor : m_normalBackColor), pressed, hot);
}
