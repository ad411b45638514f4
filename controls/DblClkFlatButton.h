// A flat button that also tells its parent about a double click (WM_EDIT_SLOT_COLOR), which then
// counts as a second press. A button whose parent has nothing to edit on a double click is told
// not to report it; its double click then acts as one click.
#pragma once

#include "controls/FlatButton.h"

class CDblClkFlatButton : public CFlatButton {
    Q_OBJECT
public:
    using CFlatButton::CFlatButton;

    // On by default.
    void SetReportsDoubleClick(bool on) { m_bReportsDoubleClick = on; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    bool m_bReportsDoubleClick = true;
};
