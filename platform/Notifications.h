// Desktop notifications: a line the desktop shows apart from the program's windows, for what the
// user must learn while none of them is in sight (the main window hidden in the tray).
#pragma once

class QString;

class INotifications {
public:
    virtual ~INotifications() = default;

    // Shown with the program's name and icon; each replaces the one shown before it. Where the
    // desktop shows no notifications, nothing happens; no failure reaches the caller.
    virtual void Notify(const QString& summary, const QString& body) = 0;
};
