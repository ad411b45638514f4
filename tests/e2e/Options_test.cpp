// The options sheet of the real program, driven by keys as a user would: the launcher and the
// log-in entry it writes for a copy of the program in a folder whose name a shell would misread,
// started afterwards by GLib's own launcher; removing them again; Cancel; the two start-up
// settings across a restart; a desktop folder that is missing, and one where nothing can be
// written; a link planted at the log-in entry's name; a full disk under the settings; the status
// line that says what an OK could not keep, read as a screen reader reads it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "e2e/Harness.h"
#include "res/Resource.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// A small tmpfs mounted over a folder for the life of the object: a disk that can be filled.
// Mounting takes root; Error() says why it could not be done.
class SmallDisk {
public:
    explicit SmallDisk(fs::path folder) : m_folder(std::move(folder)) {
        if (geteuid() != 0) {
            m_error = "mounting a file system takes root";
        } else if (mount("tintpost-e2e", m_folder.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
            m_error = std::string("mount failed: ") + std::strerror(errno);
        }
    }
    ~SmallDisk() {
        if (m_error.empty()) umount2(m_folder.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    const std::string& Error() const { return m_error; }
    // Fills what is left with one file; true once a write has failed for want of space.
    bool Fill() const {
        std::FILE* f = std::fopen((m_folder / "filler").c_str(), "wb");
        if (!f) return false;
        const std::string block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size() &&
               std::fflush(f) == 0) {
        }
        const bool full = errno == ENOSPC;
        std::fclose(f);
        return full;
    }

private:
    fs::path m_folder;
    std::string m_error;
};

class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.StartWindowManager());
        const fs::path config = x.Home().ConfigHome();
        fs::create_directories(Desktop());
        fs::create_directories(config / "autostart");
        fs::create_directories(config / "Tintpost");
        std::ofstream(config / "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/桌面\"\n";
        // The settings file of a user who has turned starting hidden off.
        std::ofstream(SettingsFile()) << "Minimize=0\n";
        fs::create_directories(Folder());
        fs::copy_file(TINTPOST_BIN, Copy());
        fs::permissions(Copy(), fs::perms(0755));
    }

    fs::path Folder() const { return x.Home().Root() / "My \"Apps\" $HOME 100% 颜色"; }
    fs::path Copy() const { return Folder() / "tintpost"; }
    fs::path Desktop() const { return x.Home().Root() / "home" / "桌面"; }
    fs::path DesktopFile() const { return Desktop() / "tintpost.desktop"; }
    fs::path StartupFile() const { return x.Home().ConfigHome() / "autostart/tintpost.desktop"; }
    fs::path SettingsFile() const { return x.Home().ConfigHome() / "Tintpost/settings"; }
    // The two start-up flags of the settings file (the floating window adds its place).
    std::string Flags() const {
        std::stringstream lines(ReadFile(SettingsFile()));
        std::string line, flags;
        while (std::getline(lines, line)) {
            if (line.starts_with("Minimize=") || line.starts_with("SmallWindow=")) {
                flags += line + "\n";
            }
        }
        return flags;
    }

    void StartCopy(Env env = {}) {
        program =
            std::make_unique<Program>(x, ProgramStart{.env = std::move(env), .executable = Copy()});
        ASSERT_TRUE(program->WaitForMainWindow()) << program->Stderr();
    }
    // What the status area says, read as a screen reader reads it (after StartReadableCopy).
    std::string StatusText() const {
        const std::vector<AccessibleNode> tree = reader->Read();
        const AccessibleNode* status = AccessibleTree::At(
            tree, AccessibleTree::WindowPath(tree, "Tintpost Ver 1.0"), ControlRect(IDC_STATUS));
        return status ? status->name : std::string();
    }
    // The copy, on an accessibility bus, so that what its status area says can be read.
    void StartReadableCopy() {
        ASSERT_TRUE(x.StartAccessibilityBus());
        ASSERT_NO_FATAL_FAILURE(StartCopy({{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}}));
        reader = std::make_unique<AccessibleTree>(x, program->Pid());
        ASSERT_FALSE(reader->WaitForWindow("Tintpost Ver 1.0").empty())
            << "the program is not on the bus";
    }
    void EndProgram() {
        ASSERT_TRUE(program->ClickControl(IDC_EXIT));
        ASSERT_TRUE(program->WaitForExit().has_value());
        program.reset();
    }
    WindowId Sheet() const {
        const std::vector<WindowId> w = x.FindWindows("^参数设置$");
        return w.empty() ? 0 : w.front();
    }
    // Opens the sheet by the Settings button, presses keys in it (focus starts on its first box,
    // the desktop shortcut; Tab goes on to start hidden, floating window, log-in entry) and
    // waits until the sheet has gone.
    void UseSheet(const std::vector<std::string>& keys) {
        ASSERT_NO_FATAL_FAILURE(LeaveSettingsButton());
        ASSERT_TRUE(program->ClickControl(IDC_SETTINGS));
        ASSERT_TRUE(WaitUntil([&] { return Sheet() != 0; }, 10s)) << "no options sheet";
        ASSERT_TRUE(x.KeysToFocus(keys));
        ASSERT_TRUE(WaitUntil([&] { return Sheet() == 0; }, 10s)) << "the sheet stays open";
    }
    // A press on the Settings button soon after the last one would be the second press of a
    // double click, which the button swallows. Qt counts a double click only while the pointer
    // stays near the first press, so the pointer goes over the About button first: once that
    // button lights up, the program has seen the pointer leave.
    void LeaveSettingsButton() {
        ASSERT_TRUE(x.MoveTo(program->Window(), program->ControlRect(IDC_SETTINGS).center()));
        const QRect about = program->ControlRect(IDC_ABOUT);
        const QImage unlit = program->Screenshot().copy(about);
        int nudge = 0;
        ASSERT_TRUE(WaitUntil(
            [&] {
                // Moved on each look: a button lights up only in the active window, and the main
                // window may not be active again yet when the sheet has just gone.
                x.MoveTo(program->Window(), about.center() + QPoint(nudge ^= 1, 0));
                return program->Screenshot().copy(about) != unlit;
            },
            10s))
            << "the About button does not light up under the pointer";
    }
    // The logs of the clients whose log name starts with prefix.
    std::string Logs(const std::string& prefix) const {
        std::string all;
        for (const auto& f : fs::directory_iterator(x.LogPath("").parent_path())) {
            if (f.path().filename().string().starts_with(prefix)) all += ReadFile(f.path());
        }
        return all;
    }
    std::string Validate(const fs::path& file) const {
        const RunResult r = x.RunClient({"desktop-file-validate", file.string()});
        return r.Ok() ? r.out : "failed: " + r.out + r.err;
    }
    // Launches an entry by GLib's launcher and checks that it runs the copy, in its folder, as the
    // settings ask: started hidden (minimised, as there is no tray here), with the floating
    // window shown; then ends it.
    void LaunchAndCheck(const fs::path& entry) {
        SCOPED_TRACE(entry.string());
        // As a client of the test, so that whatever it starts ends with the test at the latest.
        ChildProcess& gio = x.StartClient({"gio", "launch", entry.string()}, "gio");
        ASSERT_EQ(gio.Wait(30s), 0) << "gio launch failed: " << Logs("gio-");
        WindowId main = 0;
        ASSERT_TRUE(WaitUntil(
            [&] {
                const RunResult r =
                    x.RunClient({"xdotool", "search", "--name", "^Tintpost Ver 1\\.0$"});
                std::stringstream ids(r.out);
                for (WindowId w = 0; ids >> w;) {
                    if (x.WmState(w) == "Iconic") main = w;
                }
                return main != 0;
            },
            15s))
            << "the launched program has no main window started hidden";
        const pid_t pid = x.WindowPid(main);
        ASSERT_GT(pid, 0);
        const fs::path proc = "/proc/" + std::to_string(pid);
        EXPECT_EQ(fs::read_symlink(proc / "exe"), Copy());
        EXPECT_EQ(fs::read_symlink(proc / "cwd"), Folder());
        // "SmallWindow" is honoured: the floating window, the program's one window shown, is up.
        EXPECT_TRUE(WaitUntil([&] {
            const RunResult r =
                x.RunClient({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)});
            return std::count(r.out.begin(), r.out.end(), '\n') == 1;
        })) << "no floating window";
        kill(pid, SIGTERM);
        ASSERT_TRUE(WaitUntil([&] { return kill(pid, 0) != 0; }, 10s));
    }

    QImage Status() const { return program->Screenshot().copy(program->ControlRect(IDC_STATUS)); }
    // The status area once the window has painted it: text on the light face colour, not the
    // black of a window not yet drawn.
    QImage PaintedStatus() const {
        QImage shot;
        WaitUntil([&] {
            shot = Status();
            int light = 0, dark = 0;
            for (int y = 0; y < shot.height(); ++y) {
                for (int col = 0; col < shot.width(); ++col) {
                    const int grey = qGray(shot.pixel(col, y));
                    light += grey > 200;
                    dark += grey < 80;
                }
            }
            return dark > 0 && light > dark;
        });
        return shot;
    }

    XServer x;
    std::unique_ptr<Program> program;
    std::unique_ptr<AccessibleTree> reader;
};

TEST_F(OptionsTest, EntriesForACopyInAnAwkwardFolderStartThatCopy) {
    ASSERT_NO_FATAL_FAILURE(StartCopy());
    // All four ticked: the desktop box, start hidden, the floating window, log-in.
    ASSERT_NO_FATAL_FAILURE(
        UseSheet({"space", "Tab", "space", "Tab", "space", "Tab", "space", "Return"}));
    ASSERT_TRUE(fs::exists(DesktopFile()));
    ASSERT_TRUE(fs::exists(StartupFile()));
    EXPECT_EQ(Validate(DesktopFile()), "");
    EXPECT_EQ(Validate(StartupFile()), "");
    EXPECT_EQ(fs::status(DesktopFile()).permissions() & fs::perms::all, fs::perms(0755));
    EXPECT_EQ(Flags(), "Minimize=1\nSmallWindow=1\n");
    // The copy is not installed, so its icon went into the user's own theme, where the entries'
    // Icon= finds it by name.
    for (const fs::path& entry : {DesktopFile(), StartupFile()})
        EXPECT_NE(ReadFile(entry).find("\nIcon=" TINTPOST_APP_ID "\n"), std::string::npos)
            << ReadFile(entry);
    for (const int size : {16, 48, 256}) {
        const fs::path icon = x.Home().Root() / "data/icons/hicolor" /
                              (std::to_string(size) + "x" + std::to_string(size)) / "apps" /
                              (TINTPOST_APP_ID ".png");
        EXPECT_EQ(QImage(QString::fromStdString(icon.string())).size(), QSize(size, size)) << icon;
    }
    ASSERT_NO_FATAL_FAILURE(EndProgram());

    ASSERT_NO_FATAL_FAILURE(LaunchAndCheck(DesktopFile()));
    ASSERT_NO_FATAL_FAILURE(LaunchAndCheck(StartupFile()));

    // Cancel after changing every box leaves all as it was. (Started shown this time, so that
    // its Settings button can be clicked.)
    std::ofstream(SettingsFile()) << "Minimize=0\nSmallWindow=1\n";
    const std::string desktopEntry = ReadFile(DesktopFile());
    ASSERT_NO_FATAL_FAILURE(StartCopy());
    ASSERT_NO_FATAL_FAILURE(
        UseSheet({"space", "Tab", "space", "Tab", "space", "Tab", "space", "Escape"}));
    EXPECT_EQ(ReadFile(DesktopFile()), desktopEntry);
    EXPECT_TRUE(fs::exists(StartupFile()));
    EXPECT_EQ(Flags(), "Minimize=0\nSmallWindow=1\n");

    // Unticking both shortcut boxes removes both entries.
    ASSERT_NO_FATAL_FAILURE(UseSheet({"space", "Tab", "Tab", "Tab", "space", "Return"}));
    EXPECT_FALSE(fs::exists(DesktopFile()));
    EXPECT_FALSE(fs::exists(StartupFile()));
    EXPECT_TRUE(program->Running());
}

// A fresh account without a desktop folder: ticking the box makes the folder the user's
// directories name, with the launcher in it, and nothing is said to have failed.
TEST_F(OptionsTest, AMissingDesktopFolderIsMadeWithTheLauncherInIt) {
    fs::remove_all(Desktop());
    ASSERT_NO_FATAL_FAILURE(StartCopy());
    const QImage before = PaintedStatus();
    ASSERT_NO_FATAL_FAILURE(UseSheet({"space", "Return"}));
    ASSERT_TRUE(fs::is_directory(Desktop()));
    EXPECT_EQ(Validate(DesktopFile()), "");
    EXPECT_TRUE(Status() == before) << "the status area changed after a save that succeeded";
    // It counts as there when the sheet opens again.
    ASSERT_NO_FATAL_FAILURE(UseSheet({"space", "Return"}));
    EXPECT_FALSE(fs::exists(DesktopFile()));
    EXPECT_TRUE(Status() == before);
    ASSERT_NO_FATAL_FAILURE(EndProgram());
}

TEST_F(OptionsTest, ADesktopFolderThatTakesNoFilesLeavesTheSheetAndProgramWorking) {
    // Permissions do not stop root, whom the tests may run as; no one can make a file in /proc.
    std::ofstream(x.Home().ConfigHome() / "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"/proc\"\n";
    ASSERT_NO_FATAL_FAILURE(StartReadableCopy());
    const std::string before = StatusText();
    ASSERT_NO_FATAL_FAILURE(UseSheet({"space", "Tab", "Tab", "Tab", "space", "Return"}));
    EXPECT_FALSE(fs::exists("/proc/tintpost.desktop"));
    // It names the desktop shortcut, and that alone.
    const std::string says = "参数设置未能全部保存：无法在桌面创建快捷方式";
    EXPECT_TRUE(WaitUntil([&] { return StatusText() == says; }))
        << "the status area says \"" << StatusText() << "\", before \"" << before << "\"";
    // The steps after the failed one still ran.
    EXPECT_TRUE(fs::exists(StartupFile()));
    EXPECT_EQ(Flags(), "Minimize=0\nSmallWindow=0\n");
    ASSERT_TRUE(program->Running());
    // The sheet opens again and shows what is there: no launcher, the log-in entry.
    ASSERT_NO_FATAL_FAILURE(UseSheet({"Tab", "Tab", "Tab", "space", "Return"}));
    EXPECT_FALSE(fs::exists(StartupFile()));
    ASSERT_NO_FATAL_FAILURE(EndProgram());
}

TEST_F(OptionsTest, ALinkAtTheLogInEntrysNameIsReplacedAndItsTargetKept) {
    const fs::path target = x.Home().Root() / "someone else's";
    std::ofstream(target) << "kept\n";
    fs::permissions(target, fs::perms(0600));
    fs::create_symlink(target, StartupFile());
    ASSERT_NO_FATAL_FAILURE(StartCopy());
    const QImage before = PaintedStatus();
    // The link counts as the entry, so the box is ticked: OK alone writes the entry anew.
    ASSERT_NO_FATAL_FAILURE(UseSheet({"Return"}));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(StartupFile())));
    EXPECT_EQ(Validate(StartupFile()), "");
    EXPECT_EQ(ReadFile(target), "kept\n");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0600));
    EXPECT_TRUE(Status() == before) << "the status area changed after a save that succeeded";
}

TEST_F(OptionsTest, ASaveOntoAFullDiskKeepsTheOldFileAndSaysSo) {
    const fs::path folder = SettingsFile().parent_path();
    SmallDisk disk(folder);
    if (!disk.Error().empty()) GTEST_SKIP() << disk.Error();
    const std::string settings = "Minimize=0\nSmallWindow=1\nleft=40\ntop=30\n";
    std::ofstream(SettingsFile()) << settings;
    ASSERT_TRUE(disk.Fill());
    ASSERT_NO_FATAL_FAILURE(StartCopy());
    const QImage before = PaintedStatus();

    // Start hidden ticked, then the floating window's place saved as the program ends.
    ASSERT_NO_FATAL_FAILURE(UseSheet({"Tab", "space", "Return"}));
    EXPECT_TRUE(WaitUntil([&] { return Status() != before; })) << "the status area says nothing";
    EXPECT_EQ(ReadFile(SettingsFile()), settings);
    ASSERT_NO_FATAL_FAILURE(EndProgram());
    EXPECT_EQ(ReadFile(SettingsFile()), settings);
    std::vector<std::string> names;
    for (const auto& f : fs::directory_iterator(folder)) names.push_back(f.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"filler", "settings"}));
}

}  // namespace
}  // namespace e2e
