#pragma once

#include <string>

// Whether a GUI can start at all. Qt aborts with a core dump when the X display is missing or
// unreachable; we want a one-line message and a plain failure status instead. Gives an empty
// string when the display is usable, else the reason.
std::string CheckDisplay();
