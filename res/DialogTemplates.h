// The program's dialog layouts, in dialog units.
#pragma once

#include "platform/DialogTemplate.h"

namespace res {

const DialogTemplate& MainDialogTemplate();
const DialogTemplate& PickerDialogTemplate();
const DialogTemplate& AboutDialogTemplate();

}  // namespace res
