// The pure steps of opening a target: what xdg-open's exit status means, how the web-page
// handler's Exec line takes the target and in what form, and where its desktop entry is found.
#include "platform/freedesktop/DesktopLauncher.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/freedesktop/DesktopEntry.h"

namespace {

std::optional<std::string> Text(const std::optional<QString>& s) {
    return s ? std::optional(s->toStdString()) : std::nullopt;
}

std::string Text(const std::optional<QStringList>& argv) {
    return argv ? argv->join(u'|').toStdString() : "<none>";
}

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
    const QString url = QStringLiteral("file:///a%20b/README.md");
    const struct {
        const char* what;
        const char* exec;
        QStringList argv;
    } cases[] = {
        {"placeholder among options",
         "browser --new-window %u --private",
         {"browser", "--new-window", url, "--private"}},
        {"list placeholder", "browser %U", {"browser", url}},
        {"no placeholder", "browser --new-window", {"browser", "--new-window", url}},
        {"other codes only", "browser %i %c", {"browser", url}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QStringList> parsed = desktop::ParseExec(QString::fromUtf8(c.exec));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(Text(launch::HandlerCommand(*parsed, target)), Text(c.argv));
    }
    EXPECT_FALSE(launch::HandlerCommand({}, target)) << "no program at all";
}

// A handler is given a percent-encoded URL, never the raw text of a path or a target: nothing in
// it can end or expand inside a quoted shell word, whatever the handler does with it. A file:
// URL has every byte of its path outside the unreserved set encoded.
TEST(DesktopLauncher, TheHandlerIsGivenAPercentEncodedUrl) {
    // What a file URL of QUrl's leaves raw, as the About box's homepage target once was.
    const QString shellyPath =
        QStringLiteral("/opt/a b/$(touch x)/`id`/'s' \"d\"/\\/100%/颜色~-._/README.md");
    const QString shellyFile = QStringLiteral(
        "file:///opt/a%20b/%24%28touch%20x%29/%60id%60/%27s%27%20%22d%22/%5C/100%25/"
        "%E9%A2%9C%E8%89%B2~-._/README.md");
    const struct {
        QString target;
        std::optional<QString> url;
    } cases[] = {
        {QUrl::fromLocalFile(shellyPath).toString(), shellyFile},
        {shellyPath, shellyFile},
        {QStringLiteral("file:///a%24b;c=d"), QStringLiteral("file:///a%24b%3Bc%3Dd")},
        {QStringLiteral("file://host/x?q=$(id)#f"),
         QStringLiteral("file://host/x?q=%24%28id%29#f")},
        {QStringLiteral("https://example.org/$(id)/'x' y?a=1&b=`id`;c#top(1)"),
         QStringLiteral("https://example.org/%24%28id%29/%27x%27%20y?a=1&b=%60id%60;c#top%281%29")},
        {QStringLiteral("mailto:?subject=Tintpost%20V1.0"),
         QStringLiteral("mailto:?subject=Tintpost%20V1.0")},
        {QStringLiteral("README.md"), std::nullopt},
        {QStringLiteral("$(touch x)"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        EXPECT_EQ(Text(launch::HandlerTarget(c.target)), Text(c.url));
        EXPECT_EQ(Text(launch::HandlerCommand({"browser", "%u"}, c.target)),
                  Text(c.url ? std::optional<QStringList>({"browser", *c.url}) : std::nullopt));
    }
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
