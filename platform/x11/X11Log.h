// The X11 back-end's log categories. Like every category of Tintpost they print nothing unless
// QT_LOGGING_RULES turns them on (HACKING.md, "Logging"), since a desktop utility that talks on
// stderr of its own accord fills the session's journal. Their lines carry sizes, owners, times and
// error names, never what a clipboard holds.
//
// Written as Q_LOGGING_CATEGORY writes them, but inline, so that the sources of this folder share
// one category of each name.
#pragma once

#include <QLoggingCategory>

// The clipboard reader: its connection, and each read that ends without the text.
inline const QLoggingCategory& lcX11Clipboard() {
    static const QLoggingCategory category("tintpost.x11.clipboard", QtCriticalMsg);
    return category;
}

// The pointer and keyboard grab of picking.
inline const QLoggingCategory& lcX11Grab() {
    static const QLoggingCategory category("tintpost.x11.grab", QtCriticalMsg);
    return category;
}
