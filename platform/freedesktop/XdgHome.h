// A per-user base folder of the XDG base directory rules, from the environment as it is at the
// moment of the call.
#pragma once

#include <QString>

// The folder variable names ($XDG_CONFIG_HOME, $XDG_STATE_HOME...), else underHome in the home
// folder: a relative value is invalid and ignored, as the rules say.
QString XdgHome(const char* variable, const QString& underHome);
