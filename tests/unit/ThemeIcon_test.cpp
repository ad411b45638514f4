// The icon that the program's desktop entries name: by its theme name where an icon theme has
// it, else put into the user's own hicolor theme first, each size where the theme keeps it.
#include "platform/freedesktop/ThemeIcon.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>

namespace {

const QString kName = QStringLiteral("example.test.Icon");

class ThemeIcon : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        setenv("XDG_DATA_HOME", (root.path() + "/home-data").toLocal8Bit().constData(), 1);
        setenv("XDG_DATA_DIRS", (root.path() + "/system-data").toLocal8Bit().constData(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_DATA_DIRS");
    }
    QString UserIcon(int size) const {
        return root.path() + QStringLiteral("/home-data/icons/hicolor/%1x%1/apps/").arg(size) +
               kName + ".png";
    }
    // The pictures an icon has, counting how often they were asked for.
    CThemeIcon Icon() {
        return CThemeIcon(kName, [this] {
            ++made;
            std::vector<QImage> pictures;
            for (const int size : {16, 48, 17}) {
                QImage image(size, size, QImage::Format_ARGB32);
                image.fill(QColor(0x28, 0x5a, 0xe6));
                pictures.push_back(image);
            }
            pictures.emplace_back(32, 16, QImage::Format_ARGB32);  // not square: no theme size
            return pictures;
        });
    }

    QTemporaryDir root;
    int made = 0;
};

TEST_F(ThemeIcon, AnUninstalledProgramPutsItsIconIntoTheUsersThemeOnce) {
    CThemeIcon icon = Icon();
    EXPECT_FALSE(icon.InTheme());
    EXPECT_EQ(icon.EntryIcon(), kName);
    for (const int size : {16, 48}) {
        const QImage written(UserIcon(size));
        EXPECT_EQ(written.size(), QSize(size, size)) << size;
        EXPECT_EQ(written.pixelColor(size / 2, size / 2), QColor(0x28, 0x5a, 0xe6)) << size;
    }
    EXPECT_FALSE(QFile::exists(UserIcon(17))) << "no folder of the theme for that size";
    EXPECT_TRUE(icon.InTheme());
    EXPECT_EQ(icon.EntryIcon(), kName);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(Icon().EntryIcon(), kName) << "a later run finds it there";
    EXPECT_EQ(made, 1);
}

TEST_F(ThemeIcon, AnInstalledIconIsNamedAndNothingIsWritten) {
    for (const QString& installed : {QStringLiteral("/system-data/icons/hicolor/scalable/apps/"),
                                     QStringLiteral("/system-data/icons/hicolor/48x48/apps/")}) {
        SCOPED_TRACE(installed.toStdString());
        ASSERT_TRUE(QDir().mkpath(root.path() + installed));
        const QString file =
            root.path() + installed + kName + (installed.contains("scalable") ? ".svg" : ".png");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        EXPECT_EQ(Icon().EntryIcon(), kName);
        EXPECT_EQ(made, 0);
        EXPECT_FALSE(QDir(root.path() + "/home-data").exists());
        QFile::remove(file);
    }
}

TEST_F(ThemeIcon, WhereNoIconCanBeHadTheEntryNamesNone) {
    QFile blocker(root.path() + "/home-data");  // a file where the data folder would be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(Icon().EntryIcon(), QString());
}

}  // namespace
