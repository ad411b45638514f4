// A push button drawn flat: a plain rectangle at rest, a thin raised frame under the pointer, a
// sunken frame with the content moved by one pixel while pressed. Its parent may colour it.
#pragma once

#include "controls/FlatButtonBase.h"

class CFlatButton : public CFlatButtonBase {
    Q_OBJECT
public:
    explicit CFlatButton(QWidget* parent = nullptr);

    // The button repaints only when repaint is exactly 1, as callers rely on.
    void SetNormalBackColor(colour::PackedColor c, int repaint);
    void SetHotBackColor(colour::PackedColor c, int repaint);
    colour::PackedColor NormalBackColor() const { return m_normalBackColor; }
    colour::PackedColor HotBackColor() const { return m_hotBackColor; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    colour::PackedColor m_normalBackColor;
    colour::PackedColor m_hotBackColor;
};
