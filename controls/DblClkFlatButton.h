// A flat button that also reports a double click (DoubleClicked), which then counts as a second
// press. A button whose window has nothing to edit on a double click is told not to report it;
// its double click then acts as one click.
#pragma once

#include "controls/FlatButton.h"

class CDblClkFlatButton : public CFlatButton {
    Q_OBJECT
public:
    using CFlatButton::CFlatButton;

    // On by default.
    void SetReportsDoubleClick(bool on) { m_reportsDoubleClick = on; }

Q_SIGNALS:
    // A double click with the left button, before it acts as a second press. The receiver may
    // run a modal box meanwhile, or delete the button.
    void DoubleClicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    bool m_reportsDoubleClick = true;
    // Whether the first press of a double click came to this button since it was shown. Qt
    // pairs two presses at one spot by their time alone, even when the window was hidden and
    // shown in between (隐藏..., then the tray brings the window back at once): the second is
    // then the first click on the window shown again.
    bool m_firstPressHere = false;
};
