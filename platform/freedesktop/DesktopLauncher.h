// Opens targets the way this desktop does: xdg-open first; when it fails, the desktop's handler
// for web pages (its desktop entry's Exec line with the target in place of its field code).
// Programs are started with an argument vector, never through a shell.
#pragma once

#include <QObject>
#include <QStringList>
#include <optional>

#include "platform/Launcher.h"

class CDesktopLauncher : public QObject, public ILauncher {
    Q_OBJECT
public:
    explicit CDesktopLauncher(QObject* parent = nullptr);
    ~CDesktopLauncher() override;

    void LaunchTarget(const QString& target, std::function<void(int)> done) override;

    // xdg-open may wait for the program it starts to end; still running after this long, it has
    // found one, and the launch counts as done.
    static constexpr int kPatienceMs = 2000;
};

namespace launch {

// The outcome of xdg-open's exit status, as an error code of the launch error table.
int XdgOpenOutcome(bool crashed, int exitCode);
// The target as a handler is given it: a percent-encoded URL (an absolute path becomes a file:
// URL) in which no character that could end or expand inside a quoted shell word is left raw:
// spaces, quotes, backticks, backslashes, $ ( ) and the like are encoded. A file: URL has every
// byte of its path outside the unreserved set encoded. Nothing for a target that is no URL.
std::optional<QString> HandlerTarget(const QString& target);
// The handler's command for target from its parsed Exec line: HandlerTarget in place of the
// field code, the other codes dropped; a line without a code for the target gets it appended.
std::optional<QStringList> HandlerCommand(const QStringList& exec, const QString& target);
// The desktop entry of a desktop file id in the applications folders of XDG_DATA_HOME and
// XDG_DATA_DIRS, the first one found; empty when there is none or the id is not a plain file id.
QString FindDesktopEntry(const QString& id);

}  // namespace launch
