// A flat button with a latched state: each left release over it flips the state and reports the
// button's id to the main window (WM_TOGGLE_CLICKED). It never emits clicked().
#pragma once

#include <QImage>

#include "controls/DirectView.h"
#include "controls/FlatButtonBase.h"

class IDirectPainter;

class CFlatToggleButton : public CFlatButtonBase {
    Q_OBJECT
public:
    explicit CFlatToggleButton(QWidget* parent = nullptr);

    int IsLatched() const { return m_nLatched; }
    void SetLatched(int state);  // repaints, sends nothing

    // A caption shown in place of text() that may change at every pointer move (the colour under
    // the pointer while picking); a null text shows text() again. Where a direct painter can
    // put the new face straight onto the screen it goes there: setText would cost a repaint and
    // a flush of the whole window, a layout request and a shortcut update each time.
    void SetDirectPainter(IDirectPainter* painter) { m_direct.SetPainter(painter); }
    void ShowLiveCaption(const QString& caption);
    QString Caption() const override { return m_strLive.isNull() ? text() : m_strLive; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    void PaintFace(QPainter& p);

    int m_nLatched = 0;
    QString m_strLive;
    CDirectView m_direct{*this};
    QImage m_face;  // the face as put onto the screen, reused
    QColor m_crHotBack{221, 221, 221};
};
