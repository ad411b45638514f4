// The tray icon with a tray of the test's own: hiding into it, the tray menu as the main window
// edits it, its copy items brought up to date on a right click, and its picker item.
#include <QTest>
#include <vector>

#include "controls/FlatToggleButton.h"
#include "dialogkit/CommandTarget.h"
#include "gui/MainDlgFixture.h"
#include "picker/PickerDlg.h"
#include "res/Strings.h"
#include "shell/SystemTray.h"

namespace {

QString S(const char* utf8) {
    return QString::fromUtf8(utf8);
}

}  // namespace

TEST_F(MainWindow, HidingTwiceMakesOneIconAndTheMenuHasOneCopyPopup) {
    QTest::mouseClick(Item<QAbstractButton>(IDOK), Qt::LeftButton);  // the Hide button
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(tray.tooltip, S("双击显示主窗口"));
    tray.Activate(TrayActivation::DoubleClick);
    EXPECT_TRUE(dlg->isVisible());
    QTest::keyClick(dlg, Qt::Key_Return);  // Enter hides as well
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(tray.creates, 1);

    tray.Activate(TrayActivation::Context);
    ASSERT_EQ(tray.popups.size(), 1);
    EXPECT_EQ(tray.popups[0],
              (QStringList{S("显示主屏(&M)"), "-", S("复制色值(&C)>"), "-", S("取色器"),
                           S("调色板...(&P)"), S("设置...(&S)"), S("关于...(&A)"), S("退出(&X)")}));
    CMenu& menu = dlg->TrayMenu();
    EXPECT_EQ(menu.GetSubMenu(2), &dlg->CopyMenu());
    EXPECT_EQ(menu.GetMenuItemID(4), ID_PICKER_MENU);
    EXPECT_EQ(menu.GetMenuItemID(8), ID_TRAY_EXIT);
    EXPECT_EQ(menu.Handle()->defaultAction(), menu.Handle()->actions().at(0));
}

// A start that is to be hidden goes into the tray once the window is up and the event loop
// runs, not while it is being made.
TEST_F(MainWindow, AHiddenStartHidesOnceTheEventLoopRuns) {
    settings.WriteMinimize(true);
    Open();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(tray.creates, 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(dlg->isMinimized());
    EXPECT_EQ(tray.creates, 1);
}

// Without a tray the window is minimised, never lost; a tray that turns up later is used.
TEST_F(MainWindow, HidingWithoutATrayMinimisesAndALaterTrayIsUsed) {
    tray.available = false;
    QTest::mouseClick(Item<QAbstractButton>(IDOK), Qt::LeftButton);
    EXPECT_TRUE(dlg->isMinimized());
    EXPECT_EQ(tray.creates, 0);

    tray.available = true;
    dlg->PostCommand(ID_SHOW_MAIN);
    QCoreApplication::processEvents();
    EXPECT_FALSE(dlg->isMinimized());
    QTest::mouseClick(Item<QAbstractButton>(IDOK), Qt::LeftButton);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(tray.creates, 1);

    // The tray goes away while the window is hidden in it.
    tray.available = false;
    tray.handlers.onAvailabilityChanged(false);
    EXPECT_TRUE(dlg->isMinimized());
}

// A window minimised for want of a tray goes into one that comes; one given back stays shown.
TEST_F(MainWindow, ATrayThatComesTakesInAWindowMinimisedForWantOfOne) {
    tray.available = false;
    QTest::mouseClick(Item<QAbstractButton>(IDOK), Qt::LeftButton);
    ASSERT_TRUE(dlg->isMinimized());
    tray.available = true;
    tray.handlers.onAvailabilityChanged(true);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(tray.creates, 1);

    dlg->PostCommand(ID_SHOW_MAIN);
    QCoreApplication::processEvents();
    tray.handlers.onAvailabilityChanged(true);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->isMinimized());
}

TEST_F(MainWindow, TrayPickerItemAndThePickerButtonKeepTheirOwnMarks) {
    auto* toggle = Item<CFlatToggleButton>(IDC_PICKER_TOGGLE);
    const auto mark = [this] { return FakeTray::Items(dlg->TrayMenu()).at(4); };
    QTest::mouseClick(toggle, Qt::LeftButton);  // latched before the icon exists
    QTest::mouseClick(Item<QAbstractButton>(IDOK), Qt::LeftButton);
    EXPECT_EQ(mark(), S("取色器*")) << "the first hide writes the mark from the button";

    struct Step {
        bool trayItem;  // the tray's picker item, else a click on button 1062
        int latched;
        const char* mark;
    };
    const Step steps[] = {
        {false, 0, "取色器*"},  // the button's own click leaves the mark alone
        {true, 1, "取色器*"},
        {true, 0, "取色器"},
        {false, 1, "取色器"},
    };
    for (const Step& s : steps) {
        if (s.trayItem) {
            dlg->PostCommand(ID_PICKER_MENU);
            QCoreApplication::processEvents();
        } else {
            QTest::mouseClick(toggle, Qt::LeftButton);
        }
        EXPECT_EQ(toggle->IsLatched(), s.latched) << s.mark;
        EXPECT_EQ(mark(), S(s.mark));
        EXPECT_EQ(dlg->FloatWnd()->isVisible(), s.latched == 1);
    }
}

TEST_F(MainWindow, RightClickWritesEveryCopyItemFromTheSlotsAndTicksTheCurrentOne) {
    QTest::mouseClick(Item<QAbstractButton>(IDOK), Qt::LeftButton);
    Copy("#123456");                              // every unlocked slot moves down one
    Item<QAbstractButton>(SelectId(3))->click();  // slot 3 current
    tray.choose = ColorId(3);
    tray.Activate(TrayActivation::Context);
    QCoreApplication::processEvents();

    ASSERT_EQ(tray.popups.size(), 1);
    EXPECT_EQ(FakeTray::Items(dlg->CopyMenu()),
              (QStringList{"#123456", "#FF0000", "#00FF00*", "#0000FF", "#808000", "#800080",
                           "#008080", "#FFFFFF"}));
    EXPECT_EQ(dlg->CopyMenu().GetMenuItemID(2), ColorId(3));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "#00FF00");
}

// The tray object alone: what each notice does, where its menu's choice goes, and an empty slot
// text.
TEST(SystemTray, NoticesAndEmptySlotTexts) {
    struct MainWnd : QWidget, CCommandTarget {
        void OnCommand(int id) override { commands.push_back(id); }
        std::vector<int> commands;
    } mainWnd;
    FakeTray icon;
    CSystemTray tray(icon, mainWnd, mainWnd);
    ASSERT_TRUE(tray.Create(nullptr, WM_TRAY_NOTIFY, S("tip"), QIcon(), IDI_TRAY_ICON_ID));
    CMenu menu, copy;
    menu.CreatePopupMenu();
    copy.CreatePopupMenu();
    for (int i = 0; i < 3; ++i) menu.AppendMenu(CMenu::MF_STRING, ID_SHOW_MAIN + i, "item");
    menu.InsertMenu(CSystemTray::kCopyMenuPosition, CMenu::MF_POPUP, 0, S("copy"), &copy);
    for (int i = 0; i < 8; ++i) copy.AppendMenu(CMenu::MF_STRING, ColorId(i + 1), "old");
    tray.AttachMenu(menu);
    for (int i = 0; i < 8; ++i) tray.SetSlotText(i, QString("#%1").arg(i));
    tray.SetSlotText(5, {});
    tray.SetCurrentPosition(5);

    struct Case {
        unsigned id;
        unsigned message;
        bool handled;
        int popups;
        bool shown;
    };
    const Case cases[] = {
        {IDI_TRAY_ICON_ID + 1, WM_RBUTTONUP, false, 0, false},  // another icon's notice
        {IDI_TRAY_ICON_ID, WM_LBUTTONUP, true, 0, false},       // a single click does nothing
        {IDI_TRAY_ICON_ID, WM_RBUTTONUP, true, 1, false},
        {IDI_TRAY_ICON_ID, WM_LBUTTONDBLCLK, true, 1, true},
        {IDI_TRAY_ICON_ID, WM_LBUTTONDBLCLK, true, 1, true},  // shown stays shown
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tray.OnIconNotify(c.id, c.message), c.handled);
        EXPECT_EQ(icon.popups.size(), c.popups);
        EXPECT_EQ(mainWnd.isVisible(), c.shown);
    }
    EXPECT_EQ(FakeTray::Items(copy), (QStringList{"#0", "#1", "#2", "#3", "#4", "*", "#6", "#7"}));

    mainWnd.hide();
    icon.Activate(TrayActivation::Activate);  // a StatusNotifierItem host's left click
    EXPECT_TRUE(mainWnd.isVisible());

    // The menu's choice reaches the window once the event loop is back.
    icon.choose = ColorId(2);
    icon.Activate(TrayActivation::Context);
    EXPECT_TRUE(mainWnd.commands.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(mainWnd.commands, std::vector<int>{ColorId(2)});
}
