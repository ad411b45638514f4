#include "platform/freedesktop/Shortcuts.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/freedesktop/DesktopEntry.h"
#include "platform/freedesktop/SettingsStore.h"

namespace {

std::optional<QString> ExistingFolder(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isDir()) return std::nullopt;
    return path;
}

// Anything of that name counts, a dangling link included: the user put it there.
bool Exists(const QString& file) {
    const QFileInfo info(file);
    return info.exists() || info.isSymLink();
}

// Without a file name (no folder or no program) nothing of that name can be there.
bool Remove(const std::optional<QString>& file) {
    return !file || !Exists(*file) || QFile::remove(*file);
}

}  // namespace

namespace {

// Qt reads XDG_DESKTOP_DIR from $XDG_CONFIG_HOME/user-dirs.dirs on every call and falls back to
// $HOME/Desktop when the file or the entry is missing, as xdg-user-dir does. Nothing when it
// names the home folder, which is how a user turns the desktop folder off.
std::optional<QString> DesktopFolderName() {
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (path.isEmpty() || QDir(path) == QDir::home()) return std::nullopt;
    return path;
}

}  // namespace

std::optional<QString> DesktopFolder() {
    const std::optional<QString> path = DesktopFolderName();
    return path ? ExistingFolder(*path) : std::nullopt;
}

std::optional<QString> StartupFolder() {
    return ExistingFolder(ConfigHomePath() + QStringLiteral("/autostart"));
}

CShortcuts::CShortcuts(std::optional<QString> program, std::function<QString()> entryIcon)
    : m_program(std::move(program)), m_entryIcon(std::move(entryIcon)) {}

std::optional<QString> CShortcuts::ShortcutFile(const std::optional<QString>& folder) const {
    if (!folder || !m_program) return std::nullopt;
    const QString base = QFileInfo(*m_program).completeBaseName();
    if (base.isEmpty()) return std::nullopt;
    return *folder + u'/' + base + QStringLiteral(".desktop");
}

namespace {

// The command that starts program. A '%' in a path is written as "%%" in Exec, and GLib's
// launcher looks for the program by the path with "%%" still in it before it expands it, so it
// refuses such an entry as naming no program. A program path with a '%' is therefore handed to
// a shell as data ($0, never part of the script), which starts that very file.
QStringList LaunchCommand(const QString& program) {
    if (!program.contains(u'%')) return {program};
    return {QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("exec \"$0\""),
            program};
}

}  // namespace

// The entry runs the program file itself, by its full path, in the program's folder; the
// folder's path is its description as well.
bool CShortcuts::CreateShortcut(const QString& file, bool executable) const {
    const QFileInfo program(*m_program);
    QString folder = program.path();
    if (!folder.endsWith(u'/')) folder += u'/';
    const desktop::SEntry entry{program.completeBaseName(), LaunchCommand(program.filePath()),
                                folder, folder, m_entryIcon ? m_entryIcon() : QString()};
    QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // File managers launch a desktop file only when it is executable.
    if (executable) mode |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    return desktop::WriteEntry(file, entry, mode);
}

bool CShortcuts::HasDesktopShortcut() const {
    const std::optional<QString> file = ShortcutFile(DesktopFolder());
    return file && Exists(*file);
}

bool CShortcuts::HasStartupShortcut() const {
    const std::optional<QString> file = ShortcutFile(StartupFolder());
    return file && Exists(*file);
}

bool CShortcuts::AddDesktopShortcut() {
    // A fresh account, or a desktop that shows no icons, may have no desktop folder yet; the
    // folder is made where the user's directories name it, as xdg-user-dirs-update would, so
    // that the tick is kept. A desktop folder turned off (the home folder) stays off.
    if (const std::optional<QString> folder = DesktopFolderName(); folder && m_program)
        QDir().mkpath(*folder);
    const std::optional<QString> file = ShortcutFile(DesktopFolder());
    return file && (Exists(*file) || CreateShortcut(*file, true));
}

bool CShortcuts::AddStartupShortcut() {
    // A fresh account often has no log-in folder yet, and a tick in the box must still start the
    // program at the next log-in, so the folder is made here, as the desktops' own panels do.
    QDir().mkpath(ConfigHomePath() + QStringLiteral("/autostart"));
    const std::optional<QString> file = ShortcutFile(StartupFolder());
    return file && CreateShortcut(*file, false);
}

bool CShortcuts::RemoveDesktopShortcut() {
    return Remove(ShortcutFile(DesktopFolder()));
}

bool CShortcuts::RemoveStartupShortcut() {
    return Remove(ShortcutFile(StartupFolder()));
}
