// The two shortcuts to the program: a launcher on the user's desktop and an entry that the
// session starts at log-in. No operation reports a failure.
#pragma once

class IShortcuts {
public:
    virtual ~IShortcuts() = default;

    // Whether anything of the shortcut's name is there, whatever it holds.
    virtual bool HasDesktopShortcut() const = 0;
    virtual bool HasStartupShortcut() const = 0;
    // The desktop launcher is written only when nothing of its name is there yet.
    virtual void AddDesktopShortcut() = 0;
    // The log-in entry is written anew every time, into a log-in folder made when missing.
    virtual void AddStartupShortcut() = 0;
    virtual void RemoveDesktopShortcut() = 0;
    virtual void RemoveStartupShortcut() = 0;
};
