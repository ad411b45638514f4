// What the floating picker window tells the window that owns it, the main window. Every call is
// made while the picker waits: the owner has done what it does before the picker goes on.
#pragma once

#include <QPoint>

#include "colour/ColorText.h"

class IPickerOwner {
public:
    virtual ~IPickerOwner() = default;

    // The pick button was clicked and has flipped its latched state; id is its control id. The
    // owner starts a pick by answering with the picker's OnPickSwitch.
    virtual void OnToggleClicked(int id) = 0;
    // Once at the end of every pick, after the readout is drawn: the colour taken.
    virtual void OnPickedColor(colour::PackedColor packed) = 0;
    // A pick that could not start or ended for a reason the user must be told: the string id
    // of the status text.
    virtual void OnPickRefused(int textId) = 0;
    // A left double-click on the window: show or hide the owner.
    virtual void OnToggleMain() = 0;
    // A right release on the window (at the pointer) or a key's request at a screen point: the
    // copy menu.
    virtual void OnShowCopyMenu(QPoint at, bool fromKeyboard) = 0;
};
