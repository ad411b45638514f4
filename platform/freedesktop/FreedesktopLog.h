// The freedesktop back-end's log categories. Like every category of Tintpost they print nothing
// unless QT_LOGGING_RULES turns them on (HACKING.md, "Logging"), since a desktop utility that
// talks on stderr of its own accord fills the session's journal. Their lines carry error names,
// exit statuses and the paths taken, never what a clipboard holds.
//
// Written as Q_LOGGING_CATEGORY writes them, but inline, so that the sources of this folder share
// one category of each name.
#pragma once

#include <QLoggingCategory>

// The tray icon: the protocol it shows itself through, and the hosts that come and go.
inline const QLoggingCategory& lcTray() {
    static const QLoggingCategory category("tintpost.tray", QtCriticalMsg);
    return category;
}

// The desktop portal's colour picker.
inline const QLoggingCategory& lcPortal() {
    static const QLoggingCategory category("tintpost.portal", QtCriticalMsg);
    return category;
}

// Opening pages and files: xdg-open, and the web-page handler it falls back on.
inline const QLoggingCategory& lcLauncher() {
    static const QLoggingCategory category("tintpost.launcher", QtCriticalMsg);
    return category;
}

// Desktop notifications: a session bus or a notification server that is missing or refuses.
inline const QLoggingCategory& lcNotifications() {
    static const QLoggingCategory category("tintpost.notifications", QtCriticalMsg);
    return category;
}
