// The real services of this desktop, as the program runs with them. Built after the Qt
// application object, since the X11 ones share Qt's connection, and destroyed after the windows
// that use them.
#pragma once

#include "mainwnd/AppServices.h"
#include "platform/DesktopLauncher.h"
#include "platform/QtClipboard.h"
#include "platform/QtTrayIcon.h"
#include "platform/X11InputGrab.h"
#include "platform/X11Screen.h"
#include "shell/SettingsStore.h"
#include "shell/Shortcuts.h"

struct SDesktopServices {
    CQtClipboard clipboard;
    X11Screen screen;
    X11InputGrab grab;
    CSettingsStore settings;
    CShortcuts shortcuts;  // for the program file that is running
    CDesktopLauncher launcher;
    CQtTrayIcon tray;

    SAppServices Services() {
        return {clipboard, screen, grab, settings, shortcuts, launcher, tray};
    }
};
