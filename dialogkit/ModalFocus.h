// Keeps the keyboard with the modal box that blocks the program's other windows. A window manager
// gives the focus to whatever window is clicked, a window that a modal box blocks included (the
// second click of a double click that opened the box lands there), and Qt then drops every key
// meant for it: the box could not be used from the keyboard until the user clicked into it.
// While this object lives, a blocked window that becomes active hands the activation on to the
// box, and a modal box that opens asks for the activation itself, however it was opened.
#pragma once

#include <QObject>

class CModalFocus : public QObject {
public:
    CModalFocus();
    ~CModalFocus() override;
    CModalFocus(const CModalFocus&) = delete;
    CModalFocus& operator=(const CModalFocus&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
