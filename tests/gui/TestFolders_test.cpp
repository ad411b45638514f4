// The gui test main gives each test folders of its own: every variable names a folder of this
// test, the runtime folder is its owner's alone, and the folders of a test that has ended are gone.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <optional>

namespace {

constexpr const char* kVariables[] = {"HOME",          "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR",
                                      "XDG_DATA_HOME", "XDG_CACHE_HOME",  "XDG_STATE_HOME"};

// The settings folder of the test that ran before, whichever of the two that was.
std::optional<QString> g_earlier;

void CheckFoldersOfItsOwn() {
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString root = QFileInfo(config).path();
    for (const char* v : kVariables) {
        const QFileInfo folder(qEnvironmentVariable(v));
        EXPECT_TRUE(folder.isDir()) << v;
        EXPECT_EQ(folder.path(), root) << v << ": one folder holds them all";
        EXPECT_TRUE(QDir(folder.filePath()).isEmpty()) << v << ": fresh";
    }
    const QFileInfo runtime(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    constexpr QFileDevice::Permissions kOwner =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                 QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                 QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(runtime.permissions() & (kOwner | kOthers), kOwner);
    if (g_earlier) {
        EXPECT_NE(*g_earlier, config);
        EXPECT_FALSE(QFileInfo::exists(*g_earlier)) << "left behind by the test before";
    }
    g_earlier = config;
}

TEST(TestFolders, AreATestsOwn) {
    CheckFoldersOfItsOwn();
}

TEST(TestFolders, AreNewForTheNextTest) {
    CheckFoldersOfItsOwn();
}

}  // namespace
