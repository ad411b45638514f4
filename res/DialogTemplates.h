// The program's dialog layouts, in dialog units.
#pragma once

#include "platform/DialogTemplate.h"

namespace res {

inline constexpr int IDD_MAIN = 102;
inline constexpr int IDD_PICKER = 146;
inline constexpr int IDD_OVERLAY = 155;

const DialogTemplate& MainDialogTemplate();
const DialogTemplate& PickerDialogTemplate();

}  // namespace res
