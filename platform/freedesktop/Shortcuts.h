// The two shortcuts to the program: a launcher on the user's desktop and an entry that the
// session starts at log-in. Each is a desktop entry named after the program file's base name
// ("<base name>.desktop"), so renaming the program file makes it look for new names and leaves
// the old entries alone. Both folders are looked up anew on every call; when a folder does not
// exist, nothing is tested or removed there, and only the log-in folder is made, when the log-in
// entry is added. No operation reports a failure.
#pragma once

#include <QString>
#include <optional>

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

// The real path of the running program file, or nothing when it cannot be named in a desktop
// entry (its file is gone, or its path is not UTF-8).
std::optional<QString> RunningProgramPath();

// The user's desktop folder: the XDG desktop directory of user-dirs.dirs, or ~/Desktop when that
// names none. Nothing when the folder does not exist or is the home folder itself, which is how
// a user turns the desktop folder off.
std::optional<QString> DesktopFolder();
// $XDG_CONFIG_HOME/autostart (~/.config/autostart by default); nothing when it does not exist.
std::optional<QString> StartupFolder();

class CShortcuts : public IShortcuts {
public:
    // The shortcuts start program, an absolute path; nothing makes every operation a no-op.
    explicit CShortcuts(std::optional<QString> program = RunningProgramPath());

    bool HasDesktopShortcut() const override;
    bool HasStartupShortcut() const override;
    void AddDesktopShortcut() override;
    void AddStartupShortcut() override;
    void RemoveDesktopShortcut() override;
    void RemoveStartupShortcut() override;

    // The file a shortcut in folder has, or nothing when the folder is missing.
    std::optional<QString> ShortcutFile(const std::optional<QString>& folder) const;

private:
    bool CreateShortcut(const QString& file, bool executable) const;

    std::optional<QString> m_program;
};
