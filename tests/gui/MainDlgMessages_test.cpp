// The main window's side of the floating picker window: what the floating window tells it, the
// picker toggle and the copy menu that the floating window pops up.
#include <QCursor>
#include <QMenu>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

#include "controls/FlatToggleButton.h"
#include "dialogkit/ColorDialog.h"
#include "gui/MainDlgFixture.h"
#include "picker/PickerDlg.h"
#include "platform/PackedColor.h"

TEST_F(MainWindow, ToggleMainShowsFirstThenHides) {
    ASSERT_TRUE(dlg->isVisible());
    FloatWndOwner().OnToggleMain();
    EXPECT_TRUE(dlg->isVisible());
    FloatWndOwner().OnToggleMain();
    EXPECT_FALSE(dlg->isVisible());
    dlg->PostCommand(ID_SHOW_MAIN);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->Shown());
}

TEST_F(MainWindow, PickerToggleShowsAndHidesTheFloatingWindow) {
    CPickerDlg* picker = dlg->FloatWnd();
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->isVisible());
    auto* toggle = Item<CFlatToggleButton>(IDC_PICKER_TOGGLE);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(picker->isVisible());
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(picker->isVisible());
}

TEST_F(MainWindow, PickedColourGoesIntoTheSlotsAndOntoTheClipboard) {
    FloatWndOwner().OnPickedColor(colour::PackColor(18, 52, 86));
    EXPECT_EQ(Slot(1), "#123456");
    EXPECT_EQ(Slot(2), "#FF0000");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "#123456");
    EXPECT_EQ(Editor(), "18,52,86 #123456");
    // The status area only ever reports locks and copies.
    EXPECT_TRUE(Text(IDC_STATUS).startsWith(QString::fromUtf8("初始化完成")));
}

// The status area says it whatever the window's state; a desktop notification says it too
// while the window is out of sight, hidden in the tray or minimised, and only then.
TEST_F(MainWindow, APickThatCannotBeMadeIsExplainedInTheStatusArea) {
    const QString why = QString::fromUtf8("无法取色：桌面没有提供取色服务（xdg-desktop-portal）");
    const struct {
        const char* state;
        std::function<void()> make;
        bool notified;
    } cases[] = {
        {"shown", [] {}, false},
        {"hidden", [this] { dlg->hide(); }, true},
        {"minimised", [this] { dlg->showMinimized(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        dlg->showNormal();
        QTest::mouseClick(Item<CFlatToggleButton>(LockId(1)), Qt::LeftButton);  // another status
        ASSERT_NE(Text(IDC_STATUS), why);
        notifications.shown.clear();
        c.make();
        FloatWndOwner().OnPickRefused(IDS_NO_PICK_PORTAL);
        EXPECT_EQ(Text(IDC_STATUS), why);
        EXPECT_EQ(notifications.shown,
                  c.notified ? std::vector<QString>{why + "|"} : std::vector<QString>{});
        EXPECT_EQ(Slot(1), "#FF0000");
    }
}

// The whole way of a pick, with the screen and the grab that the application object was given:
// the toggle shows the floating window, its pick button starts picking, a click ends it.
TEST_F(MainWindow, APickFromTheGivenScreenReachesTheSlotsAndTheClipboard) {
    QTest::mouseClick(Item<CFlatToggleButton>(IDC_PICKER_TOGGLE), Qt::LeftButton);
    CPickerDlg* picker = dlg->FloatWnd();
    ASSERT_TRUE(picker->isVisible());
    screen.pixels[{40, 40}] = qRgb(0x12, 0xAB, 0x56);
    screen.pointer = QPoint(40, 40);

    auto* pick = picker->findChild<CFlatToggleButton*>(QStringLiteral("ctl%1").arg(IDC_PICK));
    ASSERT_NE(pick, nullptr);
    QTest::mouseClick(pick, Qt::LeftButton);
    ASSERT_TRUE(grab.active) << "the main window answers the pick button by starting the pick";
    picker->OnMagnifierTick();
    grab.LeftPress();

    EXPECT_FALSE(grab.active);
    EXPECT_EQ(Slot(1), "#12AB56");
    EXPECT_EQ(Slot(2), "#FF0000");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "#12AB56");
    EXPECT_EQ(Editor(), "18,171,86 #12AB56");
}

namespace {

// Pops up the copy menu as the floating window asks for it and reads its items, the checked one
// marked with a star, then closes it.
QStringList ShowCopyMenu(IPickerOwner& dlg) {
    QStringList items;
    QTimer::singleShot(0, [&items] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions()) {
            items << (a->isSeparator() ? QStringLiteral("-")
                                       : a->text() + (a->isChecked() ? "*" : ""));
        }
        menu->close();
    });
    dlg.OnShowCopyMenu(QCursor::pos(), false);
    return items;
}

const QStringList kCopyMenuHead{QString::fromUtf8("显示主屏(&M)"),
                                QString::fromUtf8("调色板...(&P)"), "-"};

}  // namespace

TEST_F(MainWindow, CopyMenuMovesItsTickToTheCurrentSlotAndKeepsEightItems) {
    Item<QAbstractButton>(SelectId(3))->click();  // slot 3 current
    EXPECT_EQ(ShowCopyMenu(FloatWndOwner()),
              (kCopyMenuHead + QStringList{"#FF0000", "#00FF00", "#0000FF*", "#808000", "#800080",
                                           "#008080", "#FFFFFF", "#000000"}));
    CMenu& menu = dlg->CopyMenu();
    ASSERT_EQ(menu.GetMenuItemCount(), 8);
    EXPECT_FALSE(menu.IsChecked(0));
    EXPECT_TRUE(menu.IsChecked(2));
    EXPECT_EQ(menu.GetMenuItemID(2), ColorId(3));
    EXPECT_EQ(dlg->MenuChecked(), 3);
}

TEST_F(MainWindow, ChoosingFromTheCopyMenuCopiesThatSlotOnce) {
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        menu->setActiveAction(menu->actions().at(3 + 4));  // after the three extra items: slot 5
        QTest::keyClick(menu, Qt::Key_Return);
    });
    int copies = 0;
    QObject counting;  // ends the connection with the test
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &counting,
                     [&] { ++copies; });
    FloatWndOwner().OnShowCopyMenu(QCursor::pos(), false);
    QCoreApplication::processEvents();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "#800080");
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(dlg->Slots().CurrentSlot(), 5);
}

TEST_F(MainWindow, CopyMenuItemsAlwaysReadAsTheirSlots) {
    // Intake moves the texts down under items that the menu has not touched since start-up.
    Copy("#123456");
    EXPECT_EQ(ShowCopyMenu(FloatWndOwner()),
              (kCopyMenuHead + QStringList{"#123456*", "#FF0000", "#00FF00", "#0000FF", "#808000",
                                           "#800080", "#008080", "#FFFFFF"}));
    Item<QAbstractButton>(SelectId(8))->click();
    Copy("#ABCDEF");
    EXPECT_EQ(ShowCopyMenu(FloatWndOwner()),
              (kCopyMenuHead + QStringList{"#ABCDEF", "#123456", "#FF0000", "#00FF00", "#0000FF",
                                           "#808000", "#800080", "#008080*"}));
}

TEST_F(MainWindow, OnlyTheColourButtonsOpenTheColourDialogOnADoubleClick) {
    const struct {
        int id;
        int clicks;  // of a click followed by a double click
        std::size_t colourDialogs;
    } cases[] = {
        {IDOK, 1, 0},
        {IDC_SETTINGS, 1, 0},
        {IDC_ABOUT, 1, 0},
        {ColorId(2), 2, 1},  // the double click is a second press as well
    };
    const CColorDialogSeam colours;  // cancelled
    ModalDialogCloser closer;        // the sheet and the About box that the clicks open
    for (const auto& c : cases) {
        auto* button = Item<QAbstractButton>(c.id);
        button->setEnabled(true);  // as they will be once their windows exist
        int clicks = 0;
        QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
        const std::size_t dialogsBefore = colours.Shown().size();
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseDClick(button, Qt::LeftButton);
        QTest::mouseRelease(button, Qt::LeftButton);
        EXPECT_EQ(clicks, c.clicks) << c.id;
        EXPECT_EQ(colours.Shown().size() - dialogsBefore, c.colourDialogs) << c.id;
        EXPECT_FALSE(button->isDown()) << c.id;
    }
}

TEST_F(MainWindow, ColourDialogSetsTheCurrentSlotOrChangesNothing) {
    struct Case {
        bool accept;
        QColor chosen;
        const char* editor;
    };
    const Case cases[] = {
        {true, QColor(18, 52, 86), "18,52,86 #123456"},
        {false, QColor(1, 2, 3), "18,52,86 #123456"},  // cancelled
    };
    for (const Case& c : cases) {
        const CColorDialogSeam colours(c.accept ? std::optional<QColor>(c.chosen) : std::nullopt);
        const QColor current = ToQColor(dlg->Slots().Current().packed);
        ReportDoubleClick(ColorId(1));
        EXPECT_EQ(colours.Shown(), std::vector<QColor>{current}) << "starts at the slot's colour";
        EXPECT_EQ(Editor(), c.editor);
    }
    EXPECT_EQ(Slot(1), "#123456");
    EXPECT_EQ(Text(LabelId(1)), "#123456");
    EXPECT_EQ(dlg->Slots().At(1).packed, colour::PackColor(18, 52, 86));
}
