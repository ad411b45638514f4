// The program's command line: --help, --version and --diagnose.
#pragma once

#include <optional>

// The command line is read before the display is looked at, so that --help and --version answer
// on a console with no desktop at all. Gives the exit status when the program ends here.
std::optional<int> HandleCommandLine(int argc, char** argv);
