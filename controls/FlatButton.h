// A push button drawn flat: a plain rectangle at rest, a thin raised frame under the pointer, a
// sunken frame with the content moved by one pixel while pressed.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

#include "colour/ColorText.h"

class QPainter;

namespace flat {

enum class Frame { None, Raised, Sunken };

QColor ToQColor(colour::PackedColor c);
colour::PackedColor ToPacked(const QColor& c);

// Paints a flat button's face; shared with the toggle button so the two cannot drift apart.
// The frame colours are passed in because both classes fix them when they are constructed.
void PaintFace(QAbstractButton* button, QPainter& p, QColor fill, Frame frame, bool shifted,
               const QPixmap& icon, QColor text, QColor shadow, QColor highlight);

// Whether passing the pointer over a button may light it: never while the left button is held
// from a press elsewhere, and never while another application is in front.
bool MayLightUp(bool alreadyLit);

}  // namespace flat

class CFlatButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CFlatButton(QWidget* parent = nullptr);

    // Resource ids; 0 for the rest icon makes the hot icon serve both states.
    bool SetIcons(int idHot, int idRest);
    void SetIconHandles(const QPixmap& hot, const QPixmap& rest);
    void SetTipText(const QString* text, bool activate);
    // The button repaints only when repaint is exactly 1, as callers rely on.
    void SetNormalBackColor(colour::PackedColor c, int repaint);
    void SetHotBackColor(colour::PackedColor c, int repaint);
    colour::PackedColor NormalBackColor() const { return m_crNormalBack; }
    colour::PackedColor HotBackColor() const { return m_crHotBack; }
    bool IsHovered() const { return m_bHover; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void SetHover(bool on);

    bool m_bHover = false;
    QPixmap m_hIconHot;
    QPixmap m_hIconRest;
    colour::PackedColor m_crNormalBack;
    QColor m_crNormalText;
    colour::PackedColor m_crHotBack;
    QColor m_crHotText;
    QColor m_crShadow;
    QColor m_crHighlight;
};
