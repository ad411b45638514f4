// Dialog layouts are kept as data in dialog units, as the program's layouts were designed; one
// routine turns them into pixels from the dialog font, so every window scales with its font.
#pragma once

#include <QFont>
#include <QRect>
#include <functional>
#include <span>

class QWidget;

enum class ControlKind {
    PushButton,
    PushLikeCheckBox,
    OwnerDrawButton,
    Static,
    GroupBox,
    Edit,
    NumberEdit,
    UpDown,
    CheckBox,    // an automatic check box
    Icon,        // a static showing the icon whose id is the text
    EtchedLine,  // a horizontal etched line
};

inline constexpr int IDC_STATIC = -1;

struct ControlTemplate {
    int id;
    ControlKind kind;
    const char* text;  // UTF-8
    int x, y, cx, cy;  // dialog units
    bool tabStop;
};

struct DialogTemplate {
    int id;
    const char* caption;   // UTF-8
    const char* fontFace;  // the face the layout was designed for
    int pointSize;
    int cx, cy;  // dialog units
    std::span<const ControlTemplate> controls;
};

struct DialogBaseUnits {
    int cx = 0;  // average character width in pixels
    int cy = 0;  // character height in pixels
};

// The font a template asks for, with close relatives of this system standing in for it.
QFont DialogFont(const DialogTemplate& tmpl);
DialogBaseUnits BaseUnitsForFont(const QFont& font);
// x and widths scale by cx/4, y and heights by cy/8, rounded to the nearest pixel.
QRect DialogUnitsToPixels(QRect units, DialogBaseUnits base);
QSize DialogUnitsToPixels(QSize units, DialogBaseUnits base);

// Gives a dialog its template's font, caption and fixed size, as a window with a caption, a window
// menu and a close box; answers the base units that its controls are placed by.
DialogBaseUnits SetUpDialogWindow(QWidget* dialog, const DialogTemplate& tmpl);

// Gives a control created from a template its place, its name ("ctl<id>") and its id.
void PlaceControl(QWidget* control, const ControlTemplate& tmpl, DialogBaseUnits base);

// Makes the control for one entry of a template, of the window's own class for it and as the
// window's child, with its text; nullptr where the window has no control for the entry.
using ControlFactory = std::function<QWidget*(const ControlTemplate&)>;

// Makes the controls of a template through `make`, in the template's order, which is the tab
// order, and places each (PlaceControl) with `origin` as the template's top-left. A tab stop
// takes the focus from Tab and from a click, any other control but a static from a click only;
// a static keeps what its class gives it. A static text right before a field in the template is
// the field's label, its buddy, which names it for a screen reader. A group box is drawn behind
// the controls it surrounds and never takes their clicks; an icon is at least the size of its
// picture.
void CreateControls(const DialogTemplate& tmpl, DialogBaseUnits base, const ControlFactory& make,
                    QPoint origin = {});

int GetDlgCtrlID(const QWidget* control);
QWidget* GetDlgItem(const QWidget* dialog, int id);
