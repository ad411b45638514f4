// A small button that shows one of four bitmaps by a drawing state of its own (normal, selected,
// hover, disabled); the main window's slot select buttons. A screen reader sees one of a group
// of radio buttons, checked while the drawing state is selected.
#pragma once

#include <QAbstractButton>
#include <QPixmap>

#include "controls/KeyboardFocus.h"

class CStateBitmapButton : public QAbstractButton {
    Q_OBJECT
public:
    enum { STATE_NORMAL = 0, STATE_SELECTED = 1, STATE_HOVER = 2, STATE_DISABLED = 3 };

    explicit CStateBitmapButton(QWidget* parent = nullptr);

    // Bitmap resource ids; 0 for the last three means none. False when one cannot be loaded:
    // the bitmaps loaded before it stay, the later ones are empty.
    bool LoadStateBitmaps(int idNormal, int idSelected, int idHover, int idDisabled);
    // Values outside 1..3 mean STATE_NORMAL. STATE_DISABLED disables the button, the others
    // enable it.
    void SetDrawState(int state);
    int DrawState() const { return m_state; }

    QSize sizeHint() const override { return {14, 14}; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    class Accessible;

    // Lights or darkens the hover lamp as the pointer and the keyboard's focus say; the selected
    // and the disabled lamp ignore both.
    void UpdateHover();

    int m_state = STATE_NORMAL;
    bool m_pointerOver = false;
    CKeyboardFocus m_keyboardFocus;
    QPixmap m_bmpSelected;
    QPixmap m_bmpHover;
    QPixmap m_bmpNormal;
    QPixmap m_bmpDisabled;
};
