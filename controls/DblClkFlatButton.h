// A flat button that also tells its parent about a double click (WM_EDIT_SLOT_COLOR).
#pragma once

#include "controls/FlatButton.h"

class CDblClkFlatButton : public CFlatButton {
    Q_OBJECT
public:
    using CFlatButton::CFlatButton;

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
};
