// The program's dialog layouts, in dialog units.
#pragma once

#include "dialogkit/DialogTemplate.h"

namespace res {

const DialogTemplate& MainDialogTemplate();
const DialogTemplate& PickerDialogTemplate();
const DialogTemplate& OptionsPageTemplate();
const DialogTemplate& OptionsPageMoreTemplate();

// The floating window's template asks for a dialog frame and, inside it, a sunken client edge;
// the window draws both itself around the template's client area, this many pixels wide.
inline constexpr int kPickerDialogFrame = 3;
inline constexpr int kPickerClientEdge = 2;
const DialogTemplate& AboutDialogTemplate();

}  // namespace res
