/*
 * Moves the four option states between the shortcut and settings interfaces and one plain struct,
 * which the page can edit without touching either.
 */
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

bool ApplyOptionStates(const SOptionStates& states, IShortcuts& shortcuts, ISettings& settings) {
    // Each step is taken whatever became of the ones before it.
    bool done =
        states.desktopShortcut ? shortcuts.AddDesktopShortcut() : shortcuts.RemoveDesktopShortcut();
    // With && a failed step would skip the calls after it; &= still makes them, and done stays
    // false once one has failed.
    done &=
        states.startupShortcut ? shortcuts.AddStartupShortcut() : shortcuts.RemoveStartupShortcut();
    done &= settings.WriteMinimize(states.startHidden);
    done &= settings.WriteSmallWindow(states.smallWindow);
    return done;
}
