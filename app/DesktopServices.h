// The real services of this desktop, as the program runs with them. Built after the Qt
// application object, since the X11 ones share Qt's connection, and destroyed after the windows
// that use them. Picking is chosen here once, by the session: the X11 grab, or in a Wayland
// session the desktop portal's picker; no window knows which it has. So is the clipboard, by
// Qt's platform and the session.
#pragma once

#include <QGuiApplication>
#include <memory>

#include "mainwnd/AppServices.h"
#include "platform/freedesktop/DesktopLauncher.h"
#include "platform/freedesktop/DesktopNotifications.h"
#include "platform/freedesktop/DesktopSession.h"
#include "platform/freedesktop/PortalPicker.h"
#include "platform/freedesktop/QtTrayIcon.h"
#include "platform/freedesktop/SettingsStore.h"
#include "platform/freedesktop/Shortcuts.h"
#include "platform/freedesktop/SlotStateFile.h"
#include "platform/freedesktop/ThemeIcon.h"
#include "platform/posix/ProgramFile.h"
#include "platform/qt/QtClipboard.h"
#include "platform/wayland/WaylandClipboard.h"
#include "platform/x11/X11Clipboard.h"
#include "platform/x11/X11InputGrab.h"
#include "platform/x11/X11Screen.h"
#include "platform/x11/X11SentKeys.h"
#include "platform/x11/X11TrayHostWatch.h"
#include "platform/x11/X11WindowHints.h"
#include "res/Pictures.h"

struct SDesktopServices {
    explicit SDesktopServices(const SSessionChoice& session = {})
        : clipboard(MakeClipboard(session)),
          grab(session.picking == PickingBackend::Portal
                   ? std::unique_ptr<IInputGrab>(std::make_unique<CPortalPicker>())
                   : std::make_unique<X11InputGrab>()) {}

    // Qt's own clipboard serves as it is only where it lives in this process (the offscreen
    // platform of the benchmarks); on X11 every read goes through a reader of our own, and in a
    // Wayland session the Wayland clipboard is watched beside it.
    static std::unique_ptr<IClipboardService> MakeClipboard(const SSessionChoice& session) {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return std::make_unique<CQtClipboard>();
        auto x11 = std::make_unique<CX11Clipboard>();
        if (!session.wayland) return x11;
        return std::make_unique<CWaylandClipboard>(std::move(x11));
    }

    std::unique_ptr<IClipboardService> clipboard;
    // Also where the portal picks: the floating window's own pixels and the pointer over it are
    // still X11's.
    X11Screen screen;
    std::unique_ptr<IInputGrab> grab;
    CProgramFile program;
    CSettingsStore settings;
    // Made only when an entry is written and no icon theme has the icon yet.
    CThemeIcon appIcon{QStringLiteral(TINTPOST_APP_ID), [] {
                           std::vector<QImage> pictures;
                           const QIcon icon = res::AppIcon();
                           for (const QSize size : icon.availableSizes())
                               pictures.push_back(icon.pixmap(size).toImage());
                           return pictures;
                       }};
    // For the program file that is running.
    CShortcuts shortcuts{program.Path(), [this] { return appIcon.EntryIcon(); }};
    CDesktopLauncher launcher;
    CQtTrayIcon tray{std::make_unique<CX11TrayHostWatch>()};
    CX11WindowHints windowHints;
    CDesktopNotifications notifications{QStringLiteral("Tintpost"),
                                        [this] { return appIcon.EntryIcon(); },
                                        QStringLiteral(TINTPOST_APP_ID)};
    CSlotStateFile keptSlots;
    // Not a service the windows use: it routes keys sent to one of them by another client.
    CX11SentKeys sentKeys;

    SAppServices Services() {
        return {*clipboard, screen,  *grab,       settings,      shortcuts, launcher,
                tray,       program, windowHints, notifications, keptSlots};
    }
};
