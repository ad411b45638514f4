// The settings file: defaults for missing and damaged content, who may create it, and writes that
// keep the other values, never leave a broken file and say when they could not keep a value.
#include "platform/freedesktop/SettingsStore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <climits>
#include <cstdlib>
#include <functional>

namespace {

// Folder permissions do not bind root, whom the tests may run as: while this lives, root acts as
// the user nobody. Only the effective user changes, so root can take itself back.
class OrdinaryUser {
public:
    OrdinaryUser() {
        if (geteuid() != 0) return;
        const passwd* nobody = getpwnam("nobody");
        m_switched = nobody && seteuid(nobody->pw_uid) == 0;
        m_failed = !m_switched;
    }
    ~OrdinaryUser() {
        if (m_switched && seteuid(0) != 0) std::abort();
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;
    bool Failed() const { return m_failed; }

private:
    bool m_switched = false;
    bool m_failed = false;
};

class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        // Open to others, for the tests that act as an ordinary user.
        ASSERT_EQ(chmod(home.path().toLocal8Bit().constData(), 0755), 0);
        setenv("XDG_CONFIG_HOME", home.path().toLocal8Bit().constData(), 1);
    }
    void TearDown() override {
        // Give a read-only folder back so the temporary folder can be removed.
        chmod(Folder().toLocal8Bit().constData(), 0755);
    }

    QString Folder() const { return home.path() + "/Tintpost"; }
    QString File() const { return Folder() + "/settings"; }
    void Put(const QByteArray& content) {
        ASSERT_TRUE(QDir().mkpath(Folder()));
        QFile f(File());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray Content() const {
        QFile f(File());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir home;
    CSettingsStore store;
};

struct ReadCase {
    const char* label;
    std::optional<QByteArray> file;  // nothing: no file at all
    bool smallWindow;
    bool minimizeOption;
    std::optional<QPoint> position;
    bool startHidden;
    QByteArray afterStart;  // the file once the start-up reading has run
};

TEST_F(SettingsStore, ReadsGiveTheValuesOrTheDefaults) {
    static constexpr char kGarbage[] =
        "\x00\xff\xfe junk\nMinimize=abc\nSmallWindow=4294967297\nleft=12x\ntop=\n=5\nMinimize\n";
    const ReadCase cases[] = {
        {"missing file", std::nullopt, false, true, std::nullopt, true, "Minimize=1\n"},
        {"missing values", QByteArray(""), false, true, QPoint(0, 0), true, "Minimize=1\n"},
        {"garbage", QByteArray(kGarbage, sizeof kGarbage - 1), false, true, QPoint(0, 0), true,
         "Minimize=1\n"},
        {"out of int32", QByteArray("SmallWindow=2147483648\ntop=-2147483649\n"), false, true,
         QPoint(0, 0), true, "Minimize=1\n"},
        {"two in Minimize", QByteArray("Minimize=2\nSmallWindow=3\nleft=-40\ntop=2147483647\n"),
         true, true, QPoint(-40, INT_MAX), false,
         "Minimize=2\nSmallWindow=3\nleft=-40\ntop=2147483647\n"},
        {"zero", QByteArray("Minimize=0\r\n  SmallWindow = 0 \nleft=+7"), false, false,
         QPoint(7, 0), false, "Minimize=0\r\n  SmallWindow = 0 \nleft=+7"},
        {"one, last line wins", QByteArray("Minimize=0\nMinimize=1"), false, true, QPoint(0, 0),
         true, "Minimize=0\nMinimize=1"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.label);
        QFile::remove(File());
        if (c.file) Put(*c.file);
        EXPECT_EQ(store.ReadSmallWindow(), c.smallWindow);
        EXPECT_EQ(store.ReadMinimizeOption(), c.minimizeOption);
        EXPECT_EQ(store.ReadPickerPosition(), c.position);
        EXPECT_EQ(store.ReadStartHidden(), c.startHidden);
        EXPECT_EQ(Content(), c.afterStart);
        EXPECT_EQ(store.ReadStartHidden(), c.startHidden) << "a second start reads the same";
    }
}

// A number takes one sign at most: a plus sign before a minus sign spells none.
TEST(SettingsFile, ANumberTakesOneSign) {
    // Minimize, SmallWindow, left, top.
    const SettingValues expected{1, 0, std::nullopt, std::nullopt};
    EXPECT_EQ(ParseSettings("left=+-5\ntop=-+5\nMinimize=+1\nSmallWindow=-0\n"), expected);
}

TEST_F(SettingsStore, OnlyTheStartUpReadingCreatesTheFile) {
    EXPECT_FALSE(store.WriteMinimize(false));
    EXPECT_FALSE(store.WriteSmallWindow(true));
    EXPECT_FALSE(store.WritePickerPosition({10, 20}));
    EXPECT_FALSE(QFileInfo::exists(Folder()));

    EXPECT_TRUE(store.ReadStartHidden());
    EXPECT_EQ(Content(), "Minimize=1\n");
}

TEST_F(SettingsStore, WritesReplaceTheFileWholeAndKeepTheOtherValues) {
    Put("Minimize=0\nSmallWindow=1\nleft=5\ntop=6\n");
    ASSERT_EQ(chmod(File().toLocal8Bit().constData(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(stat(File().toLocal8Bit().constData(), &before), 0);
    // Held open, the old file keeps its inode number, which a later file could otherwise reuse
    // once the old one is gone.
    const int old = open(File().toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(old, 0);

    EXPECT_TRUE(store.WritePickerPosition({-3, 9}));
    EXPECT_EQ(store.ReadPickerPosition(), QPoint(-3, 9));
    EXPECT_TRUE(store.WriteSmallWindow(false));
    EXPECT_TRUE(store.WriteMinimize(true));
    EXPECT_EQ(Content(), "Minimize=1\nSmallWindow=0\nleft=-3\ntop=9\n");

    // A new file renamed over the old one, not the old one rewritten in place.
    struct stat after {};
    ASSERT_EQ(stat(File().toLocal8Bit().constData(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0640u) << "the file keeps its permissions";
    close(old);
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"settings"});
}

// The settings folder is the program's own: a link the user put in the file's place is read
// through and saved through, and stays a link.
TEST_F(SettingsStore, ALinkInTheFilesPlaceIsKeptAndSavedThrough) {
    const QString target = home.path() + "/elsewhere";
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Minimize=0\nleft=3\n");
    f.close();
    ASSERT_TRUE(QDir().mkpath(Folder()));
    ASSERT_TRUE(QFile::link(target, File()));

    EXPECT_FALSE(store.ReadStartHidden());
    store.WriteSmallWindow(true);
    EXPECT_TRUE(QFileInfo(File()).isSymLink());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "Minimize=0\nSmallWindow=1\nleft=3\n");
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"elsewhere"});
}

TEST_F(SettingsStore, AFolderThatCannotBeMadeCountsAsNoSettings) {
    QFile blocker(Folder());  // a plain file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_FALSE(store.ReadStartHidden());
    EXPECT_TRUE(store.ReadMinimizeOption());
    EXPECT_FALSE(store.ReadSmallWindow());
    EXPECT_EQ(store.ReadPickerPosition(), std::nullopt);
    EXPECT_FALSE(store.WritePickerPosition({1, 2}));
    EXPECT_TRUE(QFileInfo(Folder()).isFile());
}

TEST_F(SettingsStore, AReadOnlyFolderKeepsItsFileAndAnswersFromIt) {
    Put("SmallWindow=1\nleft=4\n");
    ASSERT_EQ(chmod(Folder().toLocal8Bit().constData(), 0555), 0);
    const OrdinaryUser user;
    if (user.Failed()) GTEST_SKIP() << "root cannot act as the user nobody here";

    EXPECT_FALSE(store.WriteSmallWindow(false));
    EXPECT_FALSE(store.WritePickerPosition({8, 8}));
    EXPECT_TRUE(store.ReadStartHidden())
        << "Minimize is missing: start hidden even if it can't be kept";
    EXPECT_EQ(Content(), "SmallWindow=1\nleft=4\n");
    EXPECT_TRUE(store.ReadSmallWindow());
    EXPECT_EQ(store.ReadPickerPosition(), QPoint(4, 0));
}

// Something else in the file's place, or a folder that cannot be read: every write says that
// nothing was kept, and what stands there stays, with no temporary file left beside it.
TEST_F(SettingsStore, AWriteThatCannotBeKeptSaysSoAndChangesNothing) {
    const QByteArray file = File().toLocal8Bit();
    struct Case {
        const char* label;
        std::function<void()> make;
        std::optional<mode_t> folderMode;  // set, for an ordinary user
    };
    const Case cases[] = {
        {"a folder", [&] { ASSERT_EQ(mkdir(file.constData(), 0755), 0); }, std::nullopt},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(file.constData(), 0644), 0); }, std::nullopt},
        {"an unreadable folder", [&] { Put("Minimize=0\n"); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        chmod(Folder().toLocal8Bit().constData(), 0755);
        ASSERT_TRUE(QDir(Folder()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(Folder()));
        ASSERT_NO_FATAL_FAILURE(c.make());
        struct stat before {};
        ASSERT_EQ(lstat(file.constData(), &before), 0);
        std::optional<OrdinaryUser> user;
        if (c.folderMode) {
            ASSERT_EQ(chmod(Folder().toLocal8Bit().constData(), *c.folderMode), 0);
            if (user.emplace().Failed()) GTEST_SKIP() << "root cannot act as the user nobody here";
        }
        EXPECT_FALSE(store.WriteMinimize(false));
        EXPECT_FALSE(store.WriteSmallWindow(true));
        EXPECT_FALSE(store.WritePickerPosition({1, 2}));
        EXPECT_FALSE(store.ReadStartHidden());
        user.reset();
        ASSERT_EQ(chmod(Folder().toLocal8Bit().constData(), 0755), 0);
        struct stat after {};
        ASSERT_EQ(lstat(file.constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(QDir(Folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                           QDir::NoDotAndDotDot),
                  QStringList{"settings"});
    }
}

TEST_F(SettingsStore, WithoutXdgConfigHomeTheFileLivesUnderHome) {
    setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    for (const char* value : {"", "relative/path"}) {
        setenv("XDG_CONFIG_HOME", value, 1);
        EXPECT_EQ(SettingsFilePath(), home.path() + "/.config/Tintpost/settings") << value;
    }
}

// The store keeps the keys it lists; any other key reads as its fallback and is never written.
TEST_F(SettingsStore, AKeyTheFileDoesNotHoldReadsAsItsFallbackAndIsNotKept) {
    Put("Minimize=0\nOther=5\n");
    constexpr SettingKey<bool> kOtherFlag{"Other", true};
    constexpr SettingKey<std::int32_t> kOtherNumber{"Other", -9};
    EXPECT_TRUE(store.Get(kOtherFlag));
    EXPECT_EQ(store.Get(kOtherNumber), -9);
    EXPECT_FALSE(store.Set(kOtherFlag, false));
    EXPECT_FALSE(store.Set(kOtherNumber, 3));
    EXPECT_EQ(Content(), "Minimize=0\nOther=5\n");
}

}  // namespace

// A save killed between writing its temporary file and renaming it leaves the temporary behind;
// the next save removes such leftovers, and nothing else that lives in the folder.
TEST_F(SettingsStore, ASaveRemovesTemporariesThatAKilledSaveLeftBehind) {
    Put("Minimize=0\n");
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    struct Entry {
        const char* name;
        bool old;
        bool kept;
    };
    const Entry entries[] = {
        {"settings.AbCdEf", true, false},  // a killed save's temporary
        {"settings.qwerty", true, false},
        {"settings.AbCdEf1", true, true},  // not the temporaries' form
        {"settings.Ab1dEf", true, true},
        {"settings.bak", true, true},
        {"settingsXAbCdEf", true, true},
        {"other.AbCdEf", true, true},
        {"settings.GhIjKl", false, true},  // young: another instance may still be saving
    };
    for (const Entry& e : entries) {
        QFile f(Folder() + '/' + e.name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("left=1\n");
        ASSERT_TRUE(f.flush());  // else the write at closing would make the file new again
        if (e.old) {
            ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
    }
    ASSERT_TRUE(QDir().mkdir(Folder() + "/settings.MnOpQr"));  // a folder is never ours

    store.WriteSmallWindow(true);

    EXPECT_EQ(Content(), "Minimize=0\nSmallWindow=1\n");
    for (const Entry& e : entries) {
        EXPECT_EQ(QFileInfo::exists(Folder() + '/' + e.name), e.kept) << e.name;
    }
    EXPECT_TRUE(QFileInfo(Folder() + "/settings.MnOpQr").isDir());
}
