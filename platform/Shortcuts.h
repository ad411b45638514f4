// The two shortcuts to the program: a launcher on the user's desktop and an entry that the
// session starts at log-in. Adding and removing answer whether the shortcut is afterwards as
// asked, so that the options page can say when it is not.
#pragma once

class IShortcuts {
public:
    virtual ~IShortcuts() = default;

    // Whether anything of the shortcut's name is there, whatever it holds.
    virtual bool HasDesktopShortcut() const = 0;
    virtual bool HasStartupShortcut() const = 0;
    // The desktop launcher is written only when nothing of its name is there yet, into a desktop
    // folder made when missing; true when something of its name is there afterwards.
    virtual bool AddDesktopShortcut() = 0;
    // The log-in entry is written anew every time, into a log-in folder made when missing; true
    // when it was written.
    virtual bool AddStartupShortcut() = 0;
    // True when nothing of the shortcut's name is there afterwards.
    virtual bool RemoveDesktopShortcut() = 0;
    virtual bool RemoveStartupShortcut() = 0;
};
