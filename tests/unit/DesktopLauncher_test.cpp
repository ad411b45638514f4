// The pure steps of opening a target: what xdg-open's exit status means, how the web-page
// handler's Exec line takes the target, and where its desktop entry is found.
#include "platform/freedesktop/DesktopLauncher.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "platform/freedesktop/DesktopEntry.h"

namespace {

TEST(DesktopLauncher, XdgOpenExitStatusesMapOntoTheErrorTable) {
    const struct {
        bool crashed;
        int exitCode;
        int outcome;
    } cases[] = {
        {false, 0, kLaunched},
        {false, 2, kLaunchFileNotFound},
        {false, 3, kLaunchNoAssociation},
        {false, 4, kLaunchAssocInvalid},
        {false, 5, kLaunchAccessDenied},
        {false, 1, 1},
        {true, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exitCode);
        EXPECT_EQ(launch::XdgOpenOutcome(c.crashed, c.exitCode), c.outcome);
    }
}

TEST(DesktopLauncher, TheHandlersExecLineTakesTheTargetOnce) {
    const QString target = QStringLiteral("file:///a b/README.md");
    const struct {
        const char* what;
        const char* exec;
        QStringList argv;
    } cases[] = {
        {"quoted placeholder",
         R"(browser --new-window "%u" --private)",
         {"browser", "--new-window", target, "--private"}},
        {"bare placeholder", "browser %U", {"browser", target}},
        {"no placeholder", "browser --new-window", {"browser", "--new-window", target}},
        {"other codes only", "browser %i %c", {"browser", target}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QStringList> parsed = desktop::ParseExec(QString::fromUtf8(c.exec));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(launch::HandlerCommand(*parsed, target), c.argv);
    }
    EXPECT_FALSE(launch::HandlerCommand({}, target)) << "no program at all";
}

TEST(DesktopLauncher, FindsTheEntryInTheDataFoldersAndRefusesIdsThatArePaths) {
    QTemporaryDir home, system;
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME"), oldDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("XDG_DATA_DIRS", system.path().toUtf8());
    const auto write = [](const QString& file) {
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Desktop Entry]\nType=Application\nName=B\nExec=b %u\n");
    };
    write(home.path() + "/applications/browser.desktop");
    write(system.path() + "/applications/browser.desktop");
    write(system.path() + "/applications/vendor/web.desktop");
    write(home.path() + "/secret.desktop");

    EXPECT_EQ(launch::FindDesktopEntry("browser.desktop"),
              home.path() + "/applications/browser.desktop");
    EXPECT_EQ(launch::FindDesktopEntry("vendor-web.desktop"),
              system.path() + "/applications/vendor/web.desktop");
    for (const char* id : {"missing.desktop", "../secret.desktop", "browser", ""}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(launch::FindDesktopEntry(id), "");
    }
    qputenv("XDG_DATA_HOME", oldHome);
    qputenv("XDG_DATA_DIRS", oldDirs);
}

}  // namespace
