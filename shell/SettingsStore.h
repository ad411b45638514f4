// The program's four settings, kept in a per-user file $XDG_CONFIG_HOME/Tintpost/settings as
// "Name=decimal" lines. Whether the file exists plays the part of a settings key: only the
// start-up reading creates it, and every other access does nothing when it is missing. No
// operation reports an error; a file that cannot be read or written gives the defaults.
#pragma once

#include <QPoint>
#include <QString>
#include <optional>

// The settings file's path, from the environment as it is at the moment of the call.
QString SettingsFilePath();

// Start-up: creates the file (and its folder) when missing; writes "Minimize" = 1 when it is
// absent. Answers whether to start hidden: exactly when "Minimize" is 1. No when the file can
// neither be found nor created.
bool ReadStartHidden();

// Whether to show the floating picker window at start; off when the file or value is missing.
bool ReadSmallWindow();
// The options page's "start hidden" tick; ticked when the file or value is missing.
bool ReadMinimizeOption();

void WriteMinimize(bool flag);
void WriteSmallWindow(bool flag);

// The floating picker window's top-left corner. Nothing when the file is missing; an absent
// coordinate reads as 0.
std::optional<QPoint> ReadPickerPosition();
void WritePickerPosition(QPoint topLeft);
