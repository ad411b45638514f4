// GLib's launcher, the one the desktops start entries with, reads the entries we write as we
// do, whatever the program's path holds: a shell started through it (never through a shell
// command line of ours) writes the argument it was given, which must be the one we wrote.
#include <gtest/gtest.h>

#include <QFileDevice>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <string>

#include "e2e/Harness.h"
#include "platform/freedesktop/DesktopEntry.h"
#include "tests/unit/DesktopQuoteCases.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using desktop_cases::kQuoteCases;
using desktop_cases::QuoteCase;

QString Q(const fs::path& p) {
    return QString::fromStdString(p.string());
}

class GLibLauncher : public ::testing::Test {
protected:
    // Only the test's own folders, and a session bus that is not there: GLib announces each
    // launch on the bus, and must find none rather than start one that outlives the test.
    Env LauncherEnv() const {
        Env env = home.Vars();
        env["PATH"] = SearchPath();
        env["LANG"] = "C.UTF-8";
        env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + (home.RuntimeDir() / "no-bus").string();
        return env;
    }

    TempHome home;
};

TEST_F(GLibLauncher, GetsTheArgumentVectorWeWrote) {
    int n = 0;
    for (const QuoteCase& c : kQuoteCases) {
        SCOPED_TRACE(c.label);
        const fs::path out = home.Root() / ("out" + std::to_string(++n));
        // The shell writes beside the file and renames it, so that the file, once there, is
        // whole; gio ends as soon as it has started the shell.
        const QStringList argv{
            QStringLiteral("/bin/sh"),
            QStringLiteral("-c"),
            QStringLiteral(R"(printf '%s' "$1" >"$2.part" && mv "$2.part" "$2")"),
            QStringLiteral("sh"),
            QString::fromUtf8(c.arg),
            Q(out)};
        const fs::path file = home.Root() / ("run" + std::to_string(n) + ".desktop");
        ASSERT_TRUE(desktop::WriteEntry(
            Q(file),
            {QStringLiteral("tintpost"), argv, QStringLiteral("/opt/"), QStringLiteral("/opt/")},
            QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        const RunResult launch =
            RunCommand({"gio", "launch", file.string()}, LauncherEnv(), {}, 30s);
        ASSERT_TRUE(launch.Ok()) << "gio launch failed: " << launch.err;
        ASSERT_TRUE(WaitUntil([&] { return fs::exists(out); }, 30s)) << "the shell wrote nothing";
        EXPECT_EQ(ReadFile(out), c.arg);
    }
}

}  // namespace
}  // namespace e2e
