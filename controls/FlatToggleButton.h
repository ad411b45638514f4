// A flat button with a latched state: each left release over it flips the state and reports the
// button's id to the main window (WM_TOGGLE_CLICKED). It never emits clicked().
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

class CFlatToggleButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CFlatToggleButton(QWidget* parent = nullptr);

    int IsLatched() const { return m_nLatched; }
    void SetLatched(int state);  // repaints, sends nothing
    bool SetIcons(int idHot, int idRest);
    void SetIconHandles(const QPixmap& hot, const QPixmap& rest);
    void SetTipText(const QString* text, bool activate);
    bool IsHovered() const { return m_bHover; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void SetHover(bool on);

    int m_nLatched = 0;
    bool m_bHover = false;
    QPixmap m_hIconHot;
    QPixmap m_hIconRest;
    QColor m_crNormalBack;
    QColor m_crNormalText;
    QColor m_crHotBack{221, 221, 221};
    QColor m_crHotText;
    QColor m_crShadow;
    QColor m_crHighlight;
};
