// The program's command line: --help, --version and --diagnose.
#pragma once

#include <optional>
#include <string>

// The command line is read before the display is looked at, so that --help and --version answer
// on a console with no desktop at all. Gives the exit status when the program ends here.
std::optional<int> HandleCommandLine(int argc, char** argv);

// Why the program can't start, as a start says it and --diagnose repeats it: the problem the
// display check found and what the program needs instead.
std::string StartRefusal(const std::string& problem, bool waylandSession);
