// The desktop launcher and the log-in entry, in a home folder of the test's own: where they go,
// what they run, which files the options' OK touches and which it leaves alone.
#include "platform/freedesktop/Shortcuts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>

#include "platform/freedesktop/DesktopEntry.h"
#include "platform/freedesktop/SettingsStore.h"
#include "platform/posix/ProgramFile.h"
#include "shell/OptionStates.h"

namespace {

constexpr auto kModeBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                           QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                           QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                           QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

class Shortcuts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        setenv("HOME", Home().toLocal8Bit().constData(), 1);
        setenv("XDG_CONFIG_HOME", (Home() + "/config").toLocal8Bit().constData(), 1);
        ASSERT_TRUE(QDir().mkpath(Home() + "/config/autostart"));
        ASSERT_TRUE(QDir().mkpath(Desktop()));
        Put(Home() + "/config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/桌面\"\n");
        programFolder = Home() + QString::fromUtf8("/My \"Apps\" $HOME 颜色");
        ASSERT_TRUE(QDir().mkpath(programFolder));
        Put(programFolder + "/tintpost.bin", "#!/bin/sh\n");
        shortcuts = CShortcuts(Program());
    }

    QString Home() const { return home.path(); }
    QString Desktop() const { return Home() + QString::fromUtf8("/桌面"); }
    QString DesktopFile() const { return Desktop() + "/tintpost.desktop"; }
    QString StartupFile() const { return Home() + "/config/autostart/tintpost.desktop"; }
    QString Program() const { return programFolder + "/tintpost.bin"; }
    static void Put(const QString& path, const QByteArray& content) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(content);
    }
    static QByteArray Content(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    bool Apply(bool desktop, bool startup) {
        return !ApplyOptionStates({desktop, startup, true, false}, shortcuts, settings).Any();
    }
    QStringList Entries(const QString& folder) const {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir home;
    QString programFolder;
    CShortcuts shortcuts{std::nullopt};
    CSettingsStore settings;
};

TEST_F(Shortcuts, OkWritesEntriesThatRunTheProgramFileInItsFolder) {
    settings.ReadStartHidden();  // the program's start creates the settings file
    EXPECT_FALSE(shortcuts.HasDesktopShortcut());
    EXPECT_FALSE(shortcuts.HasStartupShortcut());
    EXPECT_TRUE(Apply(true, true));
    ASSERT_TRUE(shortcuts.HasDesktopShortcut());
    ASSERT_TRUE(shortcuts.HasStartupShortcut());
    for (const QString& file : {DesktopFile(), StartupFile()}) {
        SCOPED_TRACE(file.toStdString());
        // The program file as it is, extension and all; the entry is named by the base name.
        EXPECT_EQ(desktop::ReadCommand(file, {}), QStringList{Program()});
        EXPECT_EQ(desktop::ReadKey(file, "Name"), "tintpost");
        EXPECT_EQ(desktop::ReadKey(file, "Path"), programFolder + "/");
        EXPECT_EQ(desktop::ReadKey(file, "Comment"), programFolder + "/");
        EXPECT_EQ(desktop::ReadKey(file, "Type"), "Application");
        EXPECT_EQ(desktop::ReadKey(file, "Icon"), std::nullopt);
    }
    EXPECT_EQ(QFileInfo(DesktopFile()).permissions() & kModeBits, QFileDevice::Permissions(0x7055));
    EXPECT_EQ(QFileInfo(StartupFile()).permissions() & kModeBits, QFileDevice::Permissions(0x6044));
    EXPECT_TRUE(Apply(false, false));
    EXPECT_FALSE(QFileInfo::exists(DesktopFile()));
    EXPECT_FALSE(QFileInfo::exists(StartupFile()));
}

// The entries name the program's icon, as the icon service gives it when they are written.
TEST_F(Shortcuts, EntriesNameTheIconTheyAreGiven) {
    int asked = 0;
    CShortcuts withIcon(Program(), [&asked] {
        ++asked;
        return QStringLiteral("example.test.Icon");
    });
    ApplyOptionStates({true, true, true, false}, withIcon, settings);
    for (const QString& file : {DesktopFile(), StartupFile()})
        EXPECT_EQ(desktop::ReadKey(file, "Icon"), "example.test.Icon") << file.toStdString();
    EXPECT_EQ(asked, 2);
}

// GLib's launcher cannot find a program whose path has a '%' (it looks before it turns "%%"
// back into "%"); such a path reaches the program through a shell as data.
TEST_F(Shortcuts, AProgramPathWithAPercentSignIsStartedThroughAShellAsData) {
    const QString folder = Home() + QString::fromUtf8("/100% 颜色 $(id)");
    ASSERT_TRUE(QDir().mkpath(folder));
    Put(folder + "/tintpost", "#!/bin/sh\n");
    CShortcuts percent(folder + "/tintpost");
    ApplyOptionStates({true, false, true, false}, percent, settings);
    EXPECT_EQ(desktop::ReadCommand(DesktopFile(), {}),
              (QStringList{"/bin/sh", "-c", "exec \"$0\"", folder + "/tintpost"}));
    EXPECT_EQ(desktop::ReadKey(DesktopFile(), "Path"), folder + "/");
}

TEST_F(Shortcuts, AForeignDesktopFileCountsAndStaysUntilUnticked) {
    Put(DesktopFile(), "not a desktop entry");
    EXPECT_TRUE(ReadOptionStates(shortcuts, settings).desktopShortcut);
    Apply(true, false);
    EXPECT_EQ(Content(DesktopFile()), "not a desktop entry");
    Apply(false, false);
    EXPECT_FALSE(QFileInfo::exists(DesktopFile()));
}

TEST_F(Shortcuts, TheStartupEntryIsWrittenAnewOnEveryOk) {
    Put(StartupFile(), "[Desktop Entry]\nExec=/elsewhere/tintpost\n");
    EXPECT_TRUE(ReadOptionStates(shortcuts, settings).startupShortcut);
    Apply(false, true);
    EXPECT_EQ(desktop::ReadCommand(StartupFile(), {}), QStringList{Program()});
    QFile::remove(StartupFile());
    Apply(false, true);
    EXPECT_TRUE(QFileInfo::exists(StartupFile()));
}

// The log-in folder is not the program's own, and a link there may lead anywhere: the entry
// takes the link's place and leaves what it leads to alone.
TEST_F(Shortcuts, ALinkAtTheLogInEntrysNameIsReplacedByTheEntry) {
    const QString file = Home() + "/someone else's";
    const QString folder = Home() + "/a folder";
    Put(file, "kept");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& target : {file, folder, Home() + "/nothing"}) {
        SCOPED_TRACE(target.toStdString());
        QFile::remove(StartupFile());
        ASSERT_TRUE(QFile::link(target, StartupFile()));
        EXPECT_TRUE(ReadOptionStates(shortcuts, settings).startupShortcut);
        Apply(false, true);
        EXPECT_FALSE(QFileInfo(StartupFile()).isSymLink());
        EXPECT_EQ(desktop::ReadCommand(StartupFile(), {}), QStringList{Program()});
    }
    EXPECT_EQ(Content(file), "kept");
    EXPECT_TRUE(QDir(folder).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Home() + "/nothing"));
}

// What cannot be carried out answers false; the steps after it are carried out all the same.
TEST_F(Shortcuts, AShortcutThatCannotBeWrittenOrRemovedAnswersFalse) {
    // A program path that no entry can hold, and none at all (a name that is not UTF-8).
    for (const std::optional<QString>& program :
         {std::optional<QString>(Home() + "/a\nb/tintpost"), std::optional<QString>()}) {
        CShortcuts unnamed(program);
        EXPECT_FALSE(unnamed.AddDesktopShortcut());
        EXPECT_FALSE(unnamed.AddStartupShortcut());
        EXPECT_TRUE(unnamed.RemoveDesktopShortcut());
        EXPECT_TRUE(unnamed.RemoveStartupShortcut());
    }
    EXPECT_EQ(Entries(Desktop()), QStringList{});
    EXPECT_EQ(Entries(Home() + "/config/autostart"), QStringList{});

    // Folders in the entries' places: the one on the desktop counts as the launcher.
    ASSERT_TRUE(QDir().mkpath(DesktopFile()));
    ASSERT_TRUE(QDir().mkpath(StartupFile()));
    EXPECT_TRUE(shortcuts.AddDesktopShortcut());
    EXPECT_FALSE(shortcuts.AddStartupShortcut());
    EXPECT_FALSE(shortcuts.RemoveDesktopShortcut());
    EXPECT_FALSE(shortcuts.RemoveStartupShortcut());
    EXPECT_EQ(Entries(Home() + "/config/autostart"), QStringList{"tintpost.desktop"});

    // A file where the desktop folder should be: no launcher to be had, and only that is said.
    ASSERT_TRUE(QDir(Desktop()).removeRecursively());
    Put(Desktop(), "not a folder");
    ASSERT_TRUE(QDir(StartupFile()).removeRecursively());
    settings.ReadStartHidden();
    const SOptionFailures failed =
        ApplyOptionStates({true, true, false, true}, shortcuts, settings);
    EXPECT_TRUE(failed.desktopShortcut);
    EXPECT_FALSE(failed.startupShortcut);
    EXPECT_FALSE(failed.settingsFile);
    EXPECT_EQ(Content(Desktop()), "not a folder");
    EXPECT_EQ(desktop::ReadCommand(StartupFile(), {}), QStringList{Program()});
    EXPECT_EQ(Content(SettingsFilePath()), "Minimize=0\nSmallWindow=1\n");
}

TEST_F(Shortcuts, UntickingAMissingShortcutOrAMissingFolderChangesNothing) {
    Apply(false, false);
    EXPECT_EQ(QDir(Desktop()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
    // Without the folders nothing is there, and unticking makes nothing.
    ASSERT_TRUE(QDir(Desktop()).removeRecursively());
    ASSERT_TRUE(QDir(Home() + "/config/autostart").removeRecursively());
    Apply(false, false);
    EXPECT_FALSE(shortcuts.HasDesktopShortcut());
    EXPECT_FALSE(shortcuts.HasStartupShortcut());
    EXPECT_FALSE(QFileInfo::exists(Desktop()));
    EXPECT_FALSE(QFileInfo::exists(Home() + "/config/autostart"));
}

// A fresh account has neither folder; the desktop folder is made where the user's directories
// name it, or as ~/Desktop without them, but never where the user turned it off.
TEST_F(Shortcuts, TickingMakesMissingFoldersUnlessTheDesktopIsTurnedOff) {
    ASSERT_TRUE(QDir(Desktop()).removeRecursively());
    ASSERT_TRUE(QDir(Home() + "/config/autostart").removeRecursively());
    settings.ReadStartHidden();
    EXPECT_TRUE(Apply(true, true));
    EXPECT_TRUE(shortcuts.HasDesktopShortcut());
    EXPECT_EQ(desktop::ReadCommand(DesktopFile(), {}), QStringList{Program()});
    EXPECT_TRUE(shortcuts.HasStartupShortcut());
    EXPECT_EQ(desktop::ReadCommand(StartupFile(), {}), QStringList{Program()});

    QFile::remove(Home() + "/config/user-dirs.dirs");
    EXPECT_TRUE(Apply(true, true));
    EXPECT_TRUE(QFileInfo::exists(Home() + "/Desktop/tintpost.desktop"));

    Put(Home() + "/config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/\"\n");
    const SOptionFailures off = ApplyOptionStates({true, true, true, false}, shortcuts, settings);
    EXPECT_TRUE(off.desktopShortcut);
    EXPECT_FALSE(off.startupShortcut);
    EXPECT_FALSE(QFileInfo::exists(Home() + "/tintpost.desktop"));
}

// The status names each place that failed and what could not be done to it, in a fixed order.
TEST(OptionStatesText, NamesWhatCouldNotBeKept) {
    const SOptionStates ticked{true, true, true, false};
    const SOptionStates unticked{false, false, true, false};
    const struct {
        SOptionStates asked;
        SOptionFailures failed;
        const char* text;
    } cases[] = {
        {ticked, {}, ""},
        {ticked, {true, false, false}, "参数设置未能全部保存：无法在桌面创建快捷方式"},
        {unticked, {true, false, false}, "参数设置未能全部保存：无法删除桌面快捷方式"},
        {ticked, {false, true, false}, "参数设置未能全部保存：无法加入开始菜单自动运行"},
        {unticked, {false, true, false}, "参数设置未能全部保存：无法取消开始菜单自动运行"},
        {ticked, {false, false, true}, "参数设置未能全部保存：无法写入设置文件"},
        {ticked,
         {true, true, true},
         "参数设置未能全部保存：无法写入设置文件，无法在桌面创建快捷方式，无法加入开始菜单自动运"
         "行"},
    };
    for (const auto& c : cases) EXPECT_EQ(NotKeptText(c.asked, c.failed).toStdString(), c.text);
}

TEST_F(Shortcuts, ARenamedProgramLooksForItsNewNamesOnly) {
    Apply(true, true);
    const QString renamed = programFolder + "/tp.bin";
    ASSERT_TRUE(QFile::rename(Program(), renamed));
    CShortcuts after(renamed);
    EXPECT_FALSE(after.HasDesktopShortcut());
    ApplyOptionStates({false, false, true, false}, after, settings);
    EXPECT_TRUE(QFileInfo::exists(DesktopFile()));
    EXPECT_TRUE(QFileInfo::exists(StartupFile()));
    ApplyOptionStates({true, false, true, false}, after, settings);
    EXPECT_EQ(desktop::ReadCommand(Desktop() + "/tp.desktop", {}), QStringList{renamed});
}

TEST_F(Shortcuts, TheDesktopFolderComesFromUserDirsOrDefaultsToDesktop) {
    EXPECT_EQ(DesktopFolder(), Desktop());
    // Pointed at the home folder, the desktop folder is turned off.
    Put(Home() + "/config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/\"\n");
    EXPECT_EQ(DesktopFolder(), std::nullopt);
    QFile::remove(Home() + "/config/user-dirs.dirs");
    EXPECT_EQ(DesktopFolder(), std::nullopt);  // ~/Desktop does not exist
    ASSERT_TRUE(QDir().mkpath(Home() + "/Desktop"));
    EXPECT_EQ(DesktopFolder(), Home() + "/Desktop");
    EXPECT_EQ(StartupFolder(), Home() + "/config/autostart");
    // No program to name: nothing is written.
    CShortcuts none(std::nullopt);
    ApplyOptionStates({true, true, true, false}, none, settings);
    EXPECT_FALSE(QFileInfo::exists(StartupFile()));
    EXPECT_FALSE(none.HasStartupShortcut());
}

TEST_F(Shortcuts, TheSettingsStatesStartAsAtFirstStartAndOkWritesThem) {
    const SOptionStates first = ReadOptionStates(shortcuts, settings);
    EXPECT_TRUE(first.startHidden);
    EXPECT_FALSE(first.smallWindow);
    settings.ReadStartHidden();  // the program's start creates the settings file
    const SOptionStates started = ReadOptionStates(shortcuts, settings);
    EXPECT_TRUE(started.startHidden);
    EXPECT_FALSE(started.smallWindow);
    ApplyOptionStates({false, false, false, true}, shortcuts, settings);
    EXPECT_EQ(Content(SettingsFilePath()), "Minimize=0\nSmallWindow=1\n");
    ApplyOptionStates({false, false, true, false}, shortcuts, settings);
    EXPECT_EQ(Content(SettingsFilePath()), "Minimize=1\nSmallWindow=0\n");
}

TEST(RunningProgram, IsTheRealPathOfThisTestsFile) {
    const std::optional<QString> path = RunningProgramPath();
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, QFileInfo(*path).canonicalFilePath());
    EXPECT_TRUE(QFileInfo(*path).isExecutable());
}

}  // namespace
