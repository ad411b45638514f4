// The Wayland back-end's log category. Like every category of Tintpost it prints nothing unless
// QT_LOGGING_RULES turns it on (HACKING.md, "Logging"), since a desktop utility that talks on
// stderr of its own accord fills the session's journal. Its lines carry sizes, interfaces, times
// and error names, never what a clipboard holds.
//
// Written as Q_LOGGING_CATEGORY writes it, but inline, so that the sources of this folder share
// one category of the name.
#pragma once

#include <QLoggingCategory>

// The Wayland clipboard: the data control bound, its connection, the offers read, and each
// change taken for XWayland's copy.
inline const QLoggingCategory& lcWayland() {
    static const QLoggingCategory category("tintpost.wayland", QtCriticalMsg);
    return category;
}
