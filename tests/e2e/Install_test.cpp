// Installing: `cmake --install` into a DESTDIR puts every file where the freedesktop rules and
// the hicolor icon theme look for it; the menu entry, the metainfo and the icon share one id
// and pass the validators; the installed program starts by its menu entry's command and maps
// its window. The Debian package holds the same files under /usr, names what the program needs
// besides its libraries, and passes lintian.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "e2e/Harness.h"
#include "res/Resource.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;

const std::string kAppId = TINTPOST_APP_ID;
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// What an install holds, relative to its prefix.
std::set<std::string> ExpectedFiles() {
    std::set<std::string> files = {
        "bin/tintpost",
        "share/applications/" + kAppId + ".desktop",
        "share/metainfo/" + kAppId + ".metainfo.xml",
        "share/icons/hicolor/scalable/apps/" + kAppId + ".svg",
        "share/man/man1/tintpost.1.gz",
        "share/doc/tintpost/README.md",
        "share/doc/tintpost/usage.html",
        "share/doc/tintpost/docs/main-window.png",
        "share/doc/tintpost/copyright",
        "share/doc/tintpost/changelog.gz",
    };
    for (int n : kIconSizes) {
        const std::string size = std::to_string(n) + "x" + std::to_string(n);
        files.insert("share/icons/hicolor/" + size + "/apps/" + kAppId + ".png");
    }
    return files;
}

std::set<std::string> FilesUnder(const fs::path& root) {
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_directory()) files.insert(fs::relative(e.path(), root).string());
    }
    return files;
}

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The environment of the tools run here: only where to find them.
Env ToolEnv() {
    const char* path = std::getenv("PATH");
    return {{"PATH", path ? path : "/usr/bin:/bin"}};
}

// A key of the entry's [Desktop Entry] group, or empty.
std::string DesktopKey(const std::string& entry, const std::string& key) {
    std::stringstream lines(entry);
    std::string line;
    bool inGroup = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] == '[') inGroup = line == "[Desktop Entry]";
        if (inGroup && line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return {};
}

// One install into a folder of the suite's own, shared by its tests.
class Install : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        home = new TempHome;
        const RunResult r = RunCommand(
            {CMAKE_COMMAND, "--install", TINTPOST_BUILD_DIR, "--prefix", "/usr/local"},
            [] {
                Env env = ToolEnv();
                env["DESTDIR"] = Dest().string();
                return env;
            }(),
            {}, 120s);
        installed = r.Ok();
        if (!installed) std::cerr << r.out << r.err;
    }
    static void TearDownTestSuite() {
        delete home;
        home = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(installed); }

    static fs::path Dest() { return home->Root() / "dest"; }
    static fs::path Prefix() { return Dest() / "usr/local"; }
    static fs::path Entry() { return Prefix() / "share/applications" / (kAppId + ".desktop"); }
    static fs::path Metainfo() { return Prefix() / "share/metainfo" / (kAppId + ".metainfo.xml"); }

    static inline TempHome* home = nullptr;
    static inline bool installed = false;
};

TEST_F(Install, EveryFileIsWhereTheDesktopLooksForIt) {
    std::set<std::string> expected;
    for (const std::string& f : ExpectedFiles()) expected.insert("usr/local/" + f);
    EXPECT_EQ(FilesUnder(Dest()), expected);

    // The theme finds the icon by the entry's Icon name, at the size its folder names.
    EXPECT_EQ(DesktopKey(Read(Entry()), "Icon"), kAppId);
    for (int n : kIconSizes) {
        const std::string size = std::to_string(n) + "x" + std::to_string(n);
        const QImage png(QString::fromStdString(
            (Prefix() / "share/icons/hicolor" / size / "apps" / (kAppId + ".png")).string()));
        EXPECT_EQ(png.size(), QSize(n, n)) << size;
    }
    const std::string svg =
        Read(Prefix() / "share/icons/hicolor/scalable/apps" / (kAppId + ".svg"));
    EXPECT_NE(svg.find("<svg"), std::string::npos);

    // The software centre ties the metainfo to the entry by the same id.
    const std::string meta = Read(Metainfo());
    EXPECT_NE(meta.find("<id>" + kAppId + "</id>"), std::string::npos);
    EXPECT_NE(meta.find("<launchable type=\"desktop-id\">" + kAppId + ".desktop</launchable>"),
              std::string::npos);
    EXPECT_NE(meta.find("<release version=\"" TINTPOST_VERSION "\""), std::string::npos);
    EXPECT_NE(meta.find("docs/main-window.png</image>"), std::string::npos);
}

TEST_F(Install, EntryAndMetainfoPassTheValidators) {
    const RunResult entry = RunCommand({"desktop-file-validate", Entry().string()}, ToolEnv());
    EXPECT_TRUE(entry.Ok()) << entry.out << entry.err;
    // Not even a hint.
    EXPECT_EQ(entry.out + entry.err, "");
    const RunResult meta = RunCommand({"appstreamcli", "validate", "--no-net", Metainfo().string()},
                                      ToolEnv(), {}, 60s);
    EXPECT_TRUE(meta.Ok()) << meta.out << meta.err;
}

TEST_F(Install, InstalledProgramStartsByItsMenuEntry) {
    // The entry names the program as the menu runs it: by name, found on PATH in the prefix.
    const std::string exec = DesktopKey(Read(Entry()), "Exec");
    ASSERT_EQ(exec.find_first_of(" %/"), std::string::npos) << exec;
    const fs::path program = Prefix() / "bin" / exec;
    ASSERT_TRUE(fs::exists(program)) << program;

    XServer x;
    Program started(x, ProgramStart{.executable = program});
    ASSERT_TRUE(started.WaitForMainWindow()) << started.Stderr();
    EXPECT_EQ(started.Geometry().size(), MainWindowSize());
    EXPECT_TRUE(started.Running());
}

// The entry's actions, started as a dock or a launcher starts them (GLib's launch of an action),
// reach the installed program that runs: 显示主窗口 brings its hidden window back, 取色 picks.
TEST_F(Install, TheEntrysActionsReachTheRunningProgram) {
    const std::string entry = Read(Entry());
    EXPECT_NE(entry.find("\nActions=pick;show;\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("[Desktop Action pick]\nName=取色\nExec=tintpost --pick\n"),
              std::string::npos);
    EXPECT_NE(entry.find("[Desktop Action show]\nName=显示主窗口\nExec=tintpost --show\n"),
              std::string::npos);

    XServer x;
    ASSERT_TRUE(x.StartWindowManager());
    const QRgb root = qRgb(0x2e, 0x8b, 0x57);
    ASSERT_TRUE(x.RunClient({"xsetroot", "-solid", "#2E8B57"}).Ok());
    Program running(x, ProgramStart{.executable = Prefix() / "bin/tintpost"});
    ASSERT_TRUE(running.WaitForMainWindow()) << running.Stderr();
    // The action's Exec names the program by name, found on PATH in the prefix.
    Env env = x.ClientEnv();
    env["PATH"] = (Prefix() / "bin").string() + ":" + ToolEnv()["PATH"];
    const auto launch = [&](const char* action) {
        const RunResult r = RunCommand({TINTPOST_LAUNCH_ACTION, Entry().string(), action}, env);
        EXPECT_TRUE(r.Ok()) << action << ": " << r.err;
    };

    ASSERT_TRUE(running.ClickControl(IDOK));
    ASSERT_TRUE(WaitUntil([&] { return !x.IsViewable(running.Window()); }));
    launch("show");
    EXPECT_TRUE(WaitUntil([&] { return x.IsViewable(running.Window()); }))
        << "显示主窗口 did not bring the window back";

    ASSERT_TRUE(x.SetClipboard("not a colour"));
    // Away from the main window in the middle and the floating window, which shows at the
    // top-left corner for the pick.
    ASSERT_TRUE(x.RunClient({"xdotool", "mousemove", "700", "800"}).Ok());
    launch("pick");
    // Once the pick holds the pointer, a click takes the colour under it; until then a click on
    // the bare root does nothing.
    EXPECT_TRUE(WaitUntil([&] {
        x.RunClient({"xdotool", "click", "1"});
        return x.ReadClipboard() == QColor(root).name().toUpper().toStdString();
    })) << "clipboard: "
        << x.ReadClipboard().value_or("(none)");
    EXPECT_TRUE(running.Running());
}

TEST(DebianPackage, HoldsTheInstallUnderUsrAndWhatTheProgramNeeds) {
    TempHome out;
    const RunResult pack = RunCommand(
        {CMAKE_CPACK_COMMAND, "-G", "DEB", "--config",
         std::string(TINTPOST_BUILD_DIR) + "/CPackConfig.cmake", "-B", out.Root().string()},
        ToolEnv(), {}, 120s);
    ASSERT_TRUE(pack.Ok()) << pack.out << pack.err;
    const RunResult arch = RunCommand({"dpkg", "--print-architecture"}, ToolEnv());
    std::string a = arch.out;
    a.erase(a.find_last_not_of('\n') + 1);
    const fs::path deb = out.Root() / ("tintpost_" TINTPOST_VERSION "_" + a + ".deb");
    ASSERT_TRUE(fs::exists(deb)) << deb;

    const RunResult list = RunCommand({"dpkg-deb", "--contents", deb.string()}, ToolEnv());
    std::set<std::string> files;
    std::stringstream lines(list.out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == 'd') continue;
        files.insert(line.substr(line.rfind("./") + 2));
    }
    std::set<std::string> expected;
    for (const std::string& f : ExpectedFiles()) expected.insert("usr/" + f);
    EXPECT_EQ(files, expected);

    // The libraries from dpkg-shlibdeps, and what the program only loads or draws with.
    const std::string depends =
        RunCommand({"dpkg-deb", "--field", deb.string(), "Depends"}, ToolEnv()).out;
    for (const char* pkg : {"qt6-qpa-plugins", "fonts-wqy-microhei", "fonts-liberation2",
                            "libqt6widgets6", "libqt6dbus6", "libxcb1"}) {
        EXPECT_NE(depends.find(pkg), std::string::npos) << pkg << " in " << depends;
    }

    const RunResult lint =
        RunCommand({"lintian", "--fail-on", "error", deb.string()}, ToolEnv(), {}, 120s);
    EXPECT_TRUE(lint.Ok()) << lint.out << lint.err;
    EXPECT_EQ(lint.out.find("E: "), std::string::npos) << lint.out;
}

}  // namespace
