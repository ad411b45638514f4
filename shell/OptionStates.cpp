#include "shell/OptionStates.h"

#include "platform/Settings.h"
#include "platform/Shortcuts.h"

SOptionStates ReadOptionStates(const IShortcuts& shortcuts, const ISettings& settings) {
    SOptionStates s;
    s.desktopShortcut = shortcuts.HasDesktopShortcut();
    s.startupShortcut = shortcuts.HasStartupShortcut();
    s.startHidden = settings.ReadMinimizeOption();
    s.smallWindow = settings.ReadSmallWindow();
    return s;
}

void ApplyOptionStates(const SOptionStates& states, IShortcuts& shortcuts, ISettings& settings) {
    if (states.desktopShortcut) {
        shortcuts.AddDesktopShortcut();
    } else {
        shortcuts.RemoveDesktopShortcut();
    }
    if (states.startupShortcut) {
        shortcuts.AddStartupShortcut();
    } else {
        shortcuts.RemoveStartupShortcut();
    }
    settings.WriteMinimize(states.startHidden);
    settings.WriteSmallWindow(states.smallWindow);
}
