// The state file of the kept slots: what reads back, what is refused as broken, foreign or cut
// short, and a save that replaces a link rather than writing through it.
#include "platform/freedesktop/SlotStateFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>

namespace {

// The entries are mixed on purpose: upper and lower case, an empty text, texts without a leading
// '#', a half-typed one and one with a second '#'. All must survive a round trip unchanged, so the
// file keeps texts as typed rather than colours.
SKeptSlots Sample() {
    SKeptSlots s;
    s.texts = {"#FF0000", "#00ff00", "", "#12#456", "ABCDEF", "#80", "#FFFFFF", "#000000"};
    s.locked = {false, true, false, false, true, false, false, true};
    s.current = 5;
    return s;
}

// Slot numbers in the file start at 1, the arrays at 0: locked[1] gives line "2=" its " locked"
// suffix. An empty slot still keeps its line, as "3=" shows.
const char kSampleFile[] =
    "Tintpost slots 1\n"
    "current=5\n"
    "1=#FF0000\n"
    "2=#00ff00 locked\n"
    "3=\n"
    "4=#12#456\n"
    "5=ABCDEF locked\n"
    "6=#80\n"
    "7=#FFFFFF\n"
    "8=#000000 locked\n";

}  // namespace

TEST(SlotStateFile, WhatIsWrittenReadsBackTheSame) {
    // Each direction is checked against the fixed bytes, since a mistake shared by writer and
    // parser would pass a mere round trip.
    EXPECT_EQ(FormatSlotState(Sample()), QByteArray(kSampleFile));
    EXPECT_EQ(ParseSlotState(kSampleFile), Sample());
}

TEST(SlotStateFile, BrokenForeignAndPartialFilesGiveNothing) {
    const QByteArray good(kSampleFile);
    // Works on a copy, so each case starts from the good file. A pattern that matches nothing
    // leaves the content valid, and the case then fails instead of passing unnoticed.
    const auto replaced = [&](const char* from, const char* to) {
        QByteArray c = good;
        return c.replace(from, to);
    };
    const struct {
        const char* what;
        QByteArray content;
    } cases[] = {
        {"empty", ""},
        {"cut before the last line break", good.chopped(1)},
        {"cut in the middle", good.left(good.size() / 2)},
        {"a line missing", replaced("6=#80\n", "")},
        {"a line more", good + "9=#000000\n"},
        {"another format", replaced("slots 1", "slots 2")},
        {"a settings file", "Minimize=1\nSmallWindow=0\n"},
        {"slots out of order", replaced("3=\n4=#12#456\n", "4=#12#456\n3=\n")},
        {"no current", replaced("current=5", "current=")},
        {"current out of range", replaced("current=5", "current=9")},
        {"current with a sign", replaced("current=5", "current=+5")},
        {"a text too long", replaced("#80\n", "#8000000\n")},
        {"a text that is no colour text", replaced("#80\n", "#80 x\n")},
        {"a zero byte", replaced("#80\n", QByteArray("#8\0\n", 4).constData())},
        {"CR LF lines", replaced("\n", "\r\n")},
        {"a lock word misspelt", replaced("ABCDEF locked", "ABCDEF lockd")},
    };
    for (const auto& c : cases) EXPECT_FALSE(ParseSlotState(c.content).has_value()) << c.what;
}

TEST(SlotStateFile, TextsNoSlotCouldHoldAreWrittenAsNone) {
    SKeptSlots s = Sample();
    // Written raw, the line break would split slot 1 over two lines and the parser would refuse
    // the whole file. Writing an empty text loses only this slot.
    s.texts[0] = "#FF0000\nlocked";
    // The parser refuses a current slot above 8, so the writer has to bring the number into range:
    // 42 comes back as 8.
    s.current = 42;
    const std::optional<SKeptSlots> back = ParseSlotState(FormatSlotState(s));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->texts[0], "");
    EXPECT_EQ(back->current, 8);
}

class SlotStateStore : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        // The store member is built before this runs, so it has to look the path up when used, not
        // when constructed.
        setenv("XDG_STATE_HOME", home.path().toLocal8Bit().constData(), 1);
    }
    // The environment belongs to the whole process; left set, it would point later tests at a
    // deleted folder.
    void TearDown() override { unsetenv("XDG_STATE_HOME"); }
    QTemporaryDir home;
    CSlotStateFile store;
};

TEST_F(SlotStateStore, SavesIntoTheStateFolderPrivatelyAndLoadsBack) {
    EXPECT_EQ(SlotStateFilePath(), home.path() + "/Tintpost/slots");
    EXPECT_FALSE(store.Load().has_value());
    // The temporary folder starts empty, so the save also has to create the Tintpost folder.
    ASSERT_TRUE(store.Save(Sample()));
    EXPECT_EQ(store.Load(), Sample());
    struct stat st {};
    ASSERT_EQ(stat(SlotStateFilePath().toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    store.Forget();
    EXPECT_FALSE(QFileInfo::exists(SlotStateFilePath()));
}

TEST_F(SlotStateStore, ALinkAtThePathIsReplacedAndWhatItLeadsToStays) {
    const QString elsewhere = home.path() + "/elsewhere";
    {
        // The inner block closes the file, so its content is on disk before the save.
        QFile f(elsewhere);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("someone else's");
    }
    ASSERT_TRUE(QDir().mkpath(home.path() + "/Tintpost"));
    ASSERT_EQ(
        symlink(elsewhere.toLocal8Bit().constData(), SlotStateFilePath().toLocal8Bit().constData()),
        0);
    ASSERT_TRUE(store.Save(Sample()));
    EXPECT_FALSE(QFileInfo(SlotStateFilePath()).isSymLink());
    QFile f(elsewhere);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "someone else's");
    EXPECT_EQ(store.Load(), Sample());
}

TEST_F(SlotStateStore, ARelativeStateHomeIsIgnored) {
    // Only the path is asked for here; nothing is saved under the real home folder.
    setenv("XDG_STATE_HOME", "relative/state", 1);
    EXPECT_EQ(StateHomePath(), QDir::homePath() + "/.local/state");
}
