// The four states the options page shows and carries out: read when the page is made, applied
// when OK is pressed. Cancel applies nothing.
#pragma once

#include <QString>

class IShortcuts;
class ISettings;

struct SOptionStates {
    bool desktopShortcut = false;  // a desktop launcher is there
    bool startupShortcut = false;  // a log-in entry is there
    bool startHidden = true;       // "Minimize"
    bool smallWindow = false;      // "SmallWindow"
};

// What an OK could not carry out, by the place it could not write: the desktop launcher, the
// log-in entry (each added or removed as asked), the settings file (either setting).
struct SOptionFailures {
    bool desktopShortcut = false;
    bool startupShortcut = false;
    bool settingsFile = false;

    bool Any() const { return desktopShortcut || startupShortcut || settingsFile; }
};

SOptionStates ReadOptionStates(const IShortcuts& shortcuts, const ISettings& settings);
// Adds or removes each shortcut as its state says, then writes both settings. Says which could
// not be carried out; the others are carried out all the same.
SOptionFailures ApplyOptionStates(const SOptionStates& states, IShortcuts& shortcuts,
                                  ISettings& settings);
// The status line for an OK that could not carry out everything: each place that failed, named
// as the user knows it, with what could not be done to it. Empty when nothing failed.
QString NotKeptText(const SOptionStates& asked, const SOptionFailures& failed);
