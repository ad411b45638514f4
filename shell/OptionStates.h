// The four states the options page shows and carries out: read when the page is made, applied
// when OK is pressed. Cancel applies nothing.
#pragma once

class IShortcuts;
class ISettings;

struct SOptionStates {
    bool desktopShortcut = false;  // a desktop launcher is there
    bool startupShortcut = false;  // a log-in entry is there
    bool startHidden = true;       // "Minimize"
    bool smallWindow = false;      // "SmallWindow"
};

SOptionStates ReadOptionStates(const IShortcuts& shortcuts, const ISettings& settings);
// Adds or removes each shortcut as its state says, then writes both settings. False when any of
// the four could not be carried out; the others are carried out all the same.
bool ApplyOptionStates(const SOptionStates& states, IShortcuts& shortcuts, ISettings& settings);
