// The program's command line: --help, --version and --diagnose, which answer and end, and --pick
// and --show, which say what the start asks for.
#pragma once

#include <optional>
#include <string>

#include "platform/SingleInstance.h"

// The command line is read before the display is looked at, so that --help and --version answer
// on a console with no desktop at all. Gives the exit status when the program ends here; else
// startKind tells what the start asks of the running instance, or of itself when it is the
// first: the window (a start without arguments, --show) or a pick (--pick).
std::optional<int> HandleCommandLine(int argc, char** argv, SInstanceRequest::Kind& startKind);

// Why the program can't start, as a start says it and --diagnose repeats it: the problem the
// display check found and what the program needs instead.
std::string StartRefusal(const std::string& problem, bool waylandSession);
