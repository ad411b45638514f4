// The two shortcuts to the program: a launcher on the user's desktop and an entry that the
// session starts at log-in. Each is a desktop entry named after the program file's base name
// ("<base name>.desktop"), so renaming the program file makes it look for new names and leaves
// the old entries alone. Both folders are looked up anew on every call; when a folder does not
// exist, nothing is tested or removed there; adding an entry makes its folder.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "platform/Shortcuts.h"

// The user's desktop folder: the XDG desktop directory of user-dirs.dirs, or ~/Desktop when that
// names none. Nothing when the folder does not exist or is the home folder itself, which is how
// a user turns the desktop folder off; adding the launcher makes a folder that does not exist.
std::optional<QString> DesktopFolder();
// $XDG_CONFIG_HOME/autostart (~/.config/autostart by default); nothing when it does not exist.
std::optional<QString> StartupFolder();

class CShortcuts : public IShortcuts {
public:
    // The shortcuts start program, an absolute path; nothing makes every operation a no-op.
    // entryIcon gives the entries' icon, asked when one is written; none: no icon.
    explicit CShortcuts(std::optional<QString> program, std::function<QString()> entryIcon = {});

    bool HasDesktopShortcut() const override;
    bool HasStartupShortcut() const override;
    bool AddDesktopShortcut() override;
    bool AddStartupShortcut() override;
    bool RemoveDesktopShortcut() override;
    bool RemoveStartupShortcut() override;

    // The file a shortcut in folder has, or nothing when the folder is missing.
    std::optional<QString> ShortcutFile(const std::optional<QString>& folder) const;

private:
    bool CreateShortcut(const QString& file, bool executable) const;

    std::optional<QString> m_program;
    std::function<QString()> m_entryIcon;
};
