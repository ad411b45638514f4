/*
 * Reads the option states from the shortcuts and settings, carries out changed ones, and words
 * what failed for the user. A failure flag says only that a step failed, so NotKeptText needs the
 * same states that ApplyOptionStates was given to tell a failed adding from a failed removal.
 */
#include "shell/OptionStates.h"

#include <QStringList>

#include "platform/Settings.h"
#include "platform/Shortcuts.h"
#include "res/Resource.h"
#include "res/Strings.h"

SOptionStates ReadOptionStates(const IShortcuts& shortcuts, const ISettings& settings) {
    SOptionStates s;
    s.desktopShortcut = shortcuts.HasDesktopShortcut();
    s.startupShortcut = shortcuts.HasStartupShortcut();
    s.startHidden = settings.ReadMinimizeOption();
    s.smallWindow = settings.ReadSmallWindow();
    return s;
}

SOptionFailures ApplyOptionStates(const SOptionStates& states, IShortcuts& shortcuts,
                                  ISettings& settings) {
    // Each step is taken whatever became of the ones before it.
    SOptionFailures failed;
    // The calls return true on success, hence the negation. An add or a remove is asked for each
    // time, even if the state is the one that was read.
    failed.desktopShortcut = !(states.desktopShortcut ? shortcuts.AddDesktopShortcut()
                                                      : shortcuts.RemoveDesktopShortcut());
    failed.startupShortcut = !(states.startupShortcut ? shortcuts.AddStartupShortcut()
                                                      : shortcuts.RemoveStartupShortcut());
    // Both results are stored before they are combined: with the two calls inside one ||
    // expression, a failure of the first would skip the second write.
    const bool minimize = settings.WriteMinimize(states.startHidden);
    const bool smallWindow = settings.WriteSmallWindow(states.smallWindow);
    failed.settingsFile = !minimize || !smallWindow;
    return failed;
}

QString NotKeptText(const SOptionStates& asked, const SOptionFailures& failed) {
    // An empty text means that everything was kept.
    if (!failed.Any()) return {};
    QStringList parts;
    if (failed.settingsFile) parts << res::LoadString(IDS_NOT_KEPT_SETTINGS);
    if (failed.desktopShortcut)
        parts << res::LoadString(asked.desktopShortcut ? IDS_NOT_KEPT_DESKTOP_ADD
                                                       : IDS_NOT_KEPT_DESKTOP_REMOVE);
    if (failed.startupShortcut)
        parts << res::LoadString(asked.startupShortcut ? IDS_NOT_KEPT_STARTUP_ADD
                                                       : IDS_NOT_KEPT_STARTUP_REMOVE);
    // If the settings file and a wanted desktop shortcut both failed, %1 becomes
    // "无法写入设置文件，无法在桌面创建快捷方式".
    return res::LoadString(IDS_OPTIONS_NOT_KEPT)
        .arg(parts.join(res::LoadString(IDS_LIST_SEPARATOR)));
}
