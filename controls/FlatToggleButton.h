// A flat button with a latched state: each left release over it flips the state and reports the
// button's id to the main window (WM_TOGGLE_CLICKED). It never emits clicked().
#pragma once

#include "controls/FlatButtonBase.h"

class CFlatToggleButton : public CFlatButtonBase {
    Q_OBJECT
public:
    explicit CFlatToggleButton(QWidget* parent = nullptr);

    int IsLatched() const { return m_nLatched; }
    void SetLatched(int state);  // repaints, sends nothing

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    int m_nLatched = 0;
    QColor m_crHotBack{221, 221, 221};
};
