// What the flat push button and the flat toggle button share: the hover frame and its rules,
// the icon pair, the tooltip and the face colours fixed at construction. Each subclass decides
// what counts as pressed and which background its face gets.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <QRect>

#include "colour/ColorText.h"
#include "controls/KeyboardFocus.h"

class QPainter;

namespace flat {

enum class Frame { None, Raised, Sunken };

// How a caption is laid out in its rectangle.
inline constexpr int kCaptionFlags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;

// Where a face's caption goes.
struct CaptionPlace {
    QRect rect;   // what the caption is laid out in
    QRect clear;  // the part of it that shows the fill alone: inside the frame, right of the icon
};

// Paints all of a face but the caption's text, the icon placed as for a caption when captioned,
// else in the middle.
CaptionPlace PaintFaceWithoutText(QAbstractButton* button, QPainter& p, bool captioned, QColor fill,
                                  Frame frame, bool shifted, const QPixmap& icon, QColor shadow,
                                  QColor highlight);

// Paints a flat button's face. The frame colours are passed in because the buttons fix them
// when they are constructed.
void PaintFace(QAbstractButton* button, QPainter& p, const QString& caption, QColor fill,
               Frame frame, bool shifted, const QPixmap& icon, QColor text, QColor shadow,
               QColor highlight);

// Whether passing the pointer over a button may light it: never while the left button is held
// from a press elsewhere, and never while another application is in front.
bool MayLightUp(bool alreadyLit);

}  // namespace flat

class CFlatButtonBase : public QAbstractButton {
    Q_OBJECT
public:
    explicit CFlatButtonBase(QWidget* parent = nullptr);

    // Resource ids; 0 for the rest icon makes the hot icon serve both states.
    bool SetIcons(int idHot, int idRest);
    void SetIconHandles(const QPixmap& hot, const QPixmap& rest);
    void SetTipText(const QString* text, bool activate);

    QSize sizeHint() const override;
    // What the face shows as its caption.
    virtual QString Caption() const { return text(); }

protected:
    // Sunken (content moved a pixel) when pressed; else raised while the pointer is over it.
    void PaintFlat(QPainter& p, QColor fill, bool sunken, bool hot);
    // The same face with no text on it, for a caption put on later; returns where it goes.
    flat::CaptionPlace PaintFlatWithoutText(QPainter& p, QColor fill, bool sunken, bool hot);
    QColor TextColor(bool hot) const { return hot ? m_hotTextColor : m_normalTextColor; }

    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

    // Changes whenever either icon does.
    qint64 IconsKey() const { return m_iconHot.cacheKey() * 31 + m_iconRest.cacheKey(); }

    // The hot look: the pointer is over the button, or the keyboard brought the focus to it.
    bool m_bHover = false;
    QColor m_faceColor;  // the colour scheme's button face when the button was made

private:
    void SetHover(bool on);
    void UpdateHot();
    // Sunken when pressed; else raised while the pointer is over it.
    flat::Frame FlatFrame(bool sunken) const;

    bool m_pointerOver = false;
    CKeyboardFocus m_keyboardFocus;
    QPixmap m_iconHot;
    QPixmap m_iconRest;
    QColor m_normalTextColor;
    QColor m_hotTextColor;
    QColor m_shadowColor;
    QColor m_highlightColor;
};
