// The options sheet opened from the main window's Settings button, with the real shortcuts and
// settings in this run's own home folder: what it shows, what OK carries out, what Cancel and an
// ending program leave alone.
#include "shell/OptionSheet.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <functional>

#include "controls/FlatToggleButton.h"
#include "gui/MainDlgFixture.h"
#include "platform/freedesktop/DesktopEntry.h"
#include "platform/freedesktop/SlotStateFile.h"
#include "platform/posix/ProgramFile.h"
#include "res/Strings.h"
#include "shell/OptionPage1.h"
#include "shell/OptionPageMore.h"

namespace {

class OptionSheet : public MainWindow {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(Desktop()));
        ASSERT_TRUE(QDir().mkpath(ConfigHomePath() + "/autostart"));
        MainWindow::SetUp();  // the settings file, as a started program has it, not hiding at start
    }
    void TearDown() override {
        MainWindow::TearDown();
        QDir(Desktop()).removeRecursively();
        QDir(ConfigHomePath() + "/autostart").removeRecursively();
        QFile::remove(SettingsFilePath());
    }
    static QString Desktop() { return QDir::homePath() + "/Desktop"; }
    static QString Name() { return QFileInfo(*RunningProgramPath()).completeBaseName(); }
    static QString DesktopFile() { return Desktop() + "/" + Name() + ".desktop"; }
    static QString StartupFile() { return ConfigHomePath() + "/autostart/" + Name() + ".desktop"; }
    static void Put(const QString& path, const QByteArray& content) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    static QByteArray Content(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static QCheckBox* Box(QWidget* sheet, int id) {
        return sheet->findChild<QCheckBox*>(QStringLiteral("ctl%1").arg(id));
    }
    // The ticks in the order desktop, log-in, start hidden, floating window.
    static QString Ticks(QWidget* sheet) {
        QString t;
        for (int id :
             {IDC_DESKTOP_SHORTCUT, IDC_STARTUP_SHORTCUT, IDC_START_HIDDEN, IDC_SMALL_WINDOW})
            t += Box(sheet, id)->isChecked() ? u'x' : u'-';
        return t;
    }
    // Clicks the Settings button and runs with the sheet while it is up; false when no sheet
    // came up.
    bool WithSheet(const std::function<void(COption*)>& use) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* sheet = qobject_cast<COption*>(QApplication::activeModalWidget());
            if (!sheet) return;
            seen = true;
            use(sheet);
            if (sheet->isVisible()) sheet->reject();  // never left hanging by a failed check
        });
        Item<QAbstractButton>(IDC_SETTINGS)->click();
        return seen;
    }
    void Press(COption* sheet, int id) {
        auto* b = sheet->findChild<QPushButton*>(QStringLiteral("ctl%1").arg(id));
        ASSERT_NE(b, nullptr);
        b->click();
    }
};

TEST_F(OptionSheet, ShowsThePagesOfTheStatesAsTheyAreAndOkCarriesThemOut) {
    Put(DesktopFile(), "someone else's");
    EXPECT_TRUE(Item<QWidget>(IDC_SETTINGS)->isEnabled());
    ASSERT_TRUE(WithSheet([this](COption* sheet) {
        EXPECT_EQ(sheet->windowTitle(), QString::fromUtf8("参数设置"));
        EXPECT_TRUE(sheet->windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        auto* tabs = sheet->findChild<QTabWidget*>();
        ASSERT_EQ(tabs->count(), 2);
        EXPECT_EQ(tabs->tabText(0), QString::fromUtf8("常规"));
        EXPECT_EQ(tabs->tabText(1), QString::fromUtf8("更多"));
        EXPECT_EQ(tabs->currentIndex(), 0);
        // Off unless ticked, and its text is not cut off.
        QCheckBox* keep = Box(sheet, IDC_KEEP_SLOTS);
        ASSERT_NE(keep, nullptr);
        EXPECT_FALSE(keep->isChecked());
        EXPECT_EQ(keep->text(), QString::fromUtf8("退出后保留色值，下次启动时恢复"));
        EXPECT_LE(keep->sizeHint().width(), keep->width());
        QStringList buttons;
        for (QPushButton* b : sheet->findChildren<QPushButton*>()) buttons << b->text();
        EXPECT_EQ(buttons, (QStringList{QString::fromUtf8("确定"), QString::fromUtf8("取消")}));
        EXPECT_EQ(Box(sheet, IDC_STARTUP_SHORTCUT)->text(),
                  QString::fromUtf8("加入开始菜单自动运行"));
        EXPECT_EQ(Ticks(sheet), "x---");
        Box(sheet, IDC_STARTUP_SHORTCUT)->click();
        Box(sheet, IDC_START_HIDDEN)->click();
        Box(sheet, IDC_SMALL_WINDOW)->click();
        Press(sheet, IDOK);
    }));
    EXPECT_EQ(Content(DesktopFile()), "someone else's");
    EXPECT_EQ(desktop::ReadCommand(StartupFile(), {}), QStringList{*RunningProgramPath()});
    // The box left as it was writes no setting of its own.
    EXPECT_EQ(Content(SettingsFilePath()), "Minimize=1\nSmallWindow=1\n");
    // A new page each time: it shows what the last OK left.
    ASSERT_TRUE(WithSheet([this](COption* sheet) {
        EXPECT_EQ(Ticks(sheet), "xxxx");
        Box(sheet, IDC_DESKTOP_SHORTCUT)->click();
        Box(sheet, IDC_STARTUP_SHORTCUT)->click();
        Press(sheet, IDOK);
    }));
    EXPECT_FALSE(QFileInfo::exists(DesktopFile()));
    EXPECT_FALSE(QFileInfo::exists(StartupFile()));
}

// Ticked, the slots as they are go into the state file at once and at every change; cleared, the
// file goes.
TEST_F(OptionSheet, TheKeepBoxKeepsTheSlotsFromNowOnAndClearedForgetsThem) {
    const QString state = SlotStateFilePath();
    Copy("#0A0B0C");
    ASSERT_TRUE(WithSheet([this](COption* sheet) {
        Box(sheet, IDC_KEEP_SLOTS)->click();
        Press(sheet, IDOK);
    }));
    EXPECT_EQ(Content(SettingsFilePath()), "Minimize=0\nSmallWindow=0\nKeepSlots=1\n");
    std::optional<SKeptSlots> kept = ParseSlotState(Content(state));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->texts[0], "#0A0B0C");
    EXPECT_EQ(kept->texts[1], "#FF0000");

    QTest::mouseClick(Item<CFlatToggleButton>(LockId(2)), Qt::LeftButton);
    QCoreApplication::processEvents();
    Copy("#1A1B1C");
    QCoreApplication::processEvents();  // the save follows once the event loop is back
    kept = ParseSlotState(Content(state));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->texts[0], "#1A1B1C");
    EXPECT_EQ(kept->texts[1], "#FF0000");
    EXPECT_TRUE(kept->locked[1]);
    EXPECT_EQ(kept->texts[2], "#0A0B0C");

    ASSERT_TRUE(WithSheet([this](COption* sheet) {
        EXPECT_TRUE(Box(sheet, IDC_KEEP_SLOTS)->isChecked());
        Box(sheet, IDC_KEEP_SLOTS)->click();
        Press(sheet, IDOK);
    }));
    EXPECT_EQ(Content(SettingsFilePath()), "Minimize=0\nSmallWindow=0\nKeepSlots=0\n");
    EXPECT_FALSE(QFileInfo::exists(state));
    Copy("#2A2B2C");
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFileInfo::exists(state));
}

TEST_F(OptionSheet, CancelAndAnEndingProgramTouchNothing) {
    const QByteArray before = Content(SettingsFilePath());
    const std::function<void(COption*)> endings[] = {
        [this](COption* sheet) { Press(sheet, IDCANCEL); },
        [](COption* sheet) { QTest::keyClick(sheet, Qt::Key_Escape); },
        [this](COption*) { dlg->reject(); },  // told to end while the sheet is up
    };
    for (const auto& end : endings) {
        ASSERT_TRUE(WithSheet([&end](COption* sheet) {
            for (QCheckBox* b : sheet->findChildren<QCheckBox*>()) b->click();
            end(sheet);
            EXPECT_FALSE(sheet->isVisible());
        }));
        EXPECT_FALSE(QFileInfo::exists(DesktopFile()));
        EXPECT_FALSE(QFileInfo::exists(StartupFile()));
        EXPECT_EQ(Content(SettingsFilePath()), before);
    }
}

// What an OK could not carry out is said in one line of the status area; an OK that carried out
// everything says nothing.
TEST_F(OptionSheet, WhatOkCouldNotKeepIsSaidInTheStatusArea) {
    const QString started = Text(IDC_STATUS);
    ASSERT_TRUE(WithSheet([this](COption* sheet) { Press(sheet, IDOK); }));
    EXPECT_EQ(Text(IDC_STATUS), started);

    const struct {
        const char* label;
        std::function<void()> make;
        int tick;  // a box to tick, or 0
        int says;  // what the status names
    } cases[] = {
        {"a folder in the settings file's place",
         [] {
             QFile::remove(SettingsFilePath());
             QDir().mkdir(SettingsFilePath());
         },
         0, IDS_NOT_KEPT_SETTINGS},
        {"a desktop launcher where a file holds the desktop folder's place",
         [] {
             QDir(SettingsFilePath()).removeRecursively();
             QFile file(SettingsFilePath());
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             QDir(Desktop()).removeRecursively();
             QFile f(Desktop());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         IDC_DESKTOP_SHORTCUT, IDS_NOT_KEPT_DESKTOP_ADD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString notKept = res::LoadString(IDS_OPTIONS_NOT_KEPT).arg(res::LoadString(c.says));
        EXPECT_FALSE(notKept.contains(u'\n'));
        // Some other status first: a lock button's.
        QTest::mouseClick(Item<CFlatToggleButton>(LockId(1)), Qt::LeftButton);
        ASSERT_NE(Text(IDC_STATUS), notKept);
        c.make();
        ASSERT_TRUE(WithSheet([&](COption* sheet) {
            if (c.tick) Box(sheet, c.tick)->click();
            Press(sheet, IDOK);
        }));
        EXPECT_EQ(Text(IDC_STATUS), notKept);
    }
    QFile::remove(Desktop());
    QDir(SettingsFilePath()).removeRecursively();
}

}  // namespace
