#pragma once

#include <string>

// Whether a GUI can start at all. Qt aborts with a core dump when the X display is missing or
// unreachable; we want a one-line message and a plain failure status instead.
//
// What the environment alone tells, without a connection: an empty string when Qt will try an
// X display, else the reason it can't.
std::string CheckDisplayName();
// The same, and then whether the display can be opened and has the screen asked for. Gives an
// empty string when the display is usable, else the reason.
std::string CheckDisplay();
