// The desktop services the windows use. The application object builds the real ones once and
// hands them down; a test hands in its own through the same door. The windows use them and own
// none of them, so every service outlives every window.
#pragma once

class IClipboardService;
class IScreen;
class IInputGrab;
class IProgramFile;
class ISettings;
class IShortcuts;
class ILauncher;
class ITrayIcon;
class IWindowHints;
class INotifications;
class ISlotStore;

struct SAppServices {
    IClipboardService& clipboard;
    IScreen& screen;
    IInputGrab& grab;
    ISettings& settings;
    IShortcuts& shortcuts;
    ILauncher& launcher;
    ITrayIcon& tray;
    IProgramFile& program;
    IWindowHints& windowHints;
    INotifications& notifications;
    ISlotStore& keptSlots;
};
