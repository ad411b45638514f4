// The popup menu's two ways of handing back a choice: posted to the owner, or returned to the
// caller, and never both.
#include "dialogkit/Menu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

#include "dialogkit/CommandTarget.h"

namespace {

class Owner : public CCommandTarget {
public:
    void OnCommand(int id) override { commands.push_back(id); }
    std::vector<int> commands;
};

// Once the menu is open, picks the item at pos with the keyboard, or closes the menu when pos
// is negative.
void ChooseWhenOpen(int pos) {
    QTimer::singleShot(0, [pos] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        if (pos < 0) {
            QTest::keyClick(menu, Qt::Key_Escape);
            return;
        }
        menu->setActiveAction(menu->actions().at(pos));
        QTest::keyClick(menu, Qt::Key_Return);
    });
}

TEST(Menu, AChoiceIsEitherPostedToTheOwnerOrReturnedNeverBoth) {
    struct Case {
        const char* what;
        unsigned flags;
        int choose;  // position, or -1 to close the menu without a choice
        int returned;
        std::vector<int> posted;
    };
    const Case cases[] = {
        {"posted", 0, 2, 1, {503}},
        {"posted, nothing chosen", 0, -1, 1, {}},
        {"returned", CMenu::TPM_RETURNCMD, 2, 503, {}},
        {"returned, nothing chosen", CMenu::TPM_RETURNCMD, -1, 0, {}},
    };
    for (const Case& c : cases) {
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        menu.AppendMenu(CMenu::MF_STRING, 501, "one");
        menu.AppendMenu(CMenu::MF_SEPARATOR);
        menu.AppendMenu(CMenu::MF_CHECKED, 503, "three");
        Owner owner;
        ChooseWhenOpen(c.choose);
        EXPECT_EQ(menu.TrackPopupMenu(c.flags, QPoint(10, 10), &owner), c.returned) << c.what;
        EXPECT_TRUE(owner.commands.empty()) << c.what << ": posted, not sent";
        QCoreApplication::processEvents();
        EXPECT_EQ(owner.commands, c.posted) << c.what;
    }
}

// A window closed between the choice and the event loop's return takes nothing.
TEST(Menu, APostedChoiceDiesWithItsOwner) {
    int carriedOut = 0;
    struct Counting : CCommandTarget {
        explicit Counting(int& n) : count(n) {}
        void OnCommand(int) override { ++count; }
        int& count;
    };
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(CMenu::MF_STRING, 501, "one");
    auto owner = std::make_unique<Counting>(carriedOut);
    ChooseWhenOpen(0);
    EXPECT_EQ(menu.TrackPopupMenu(0, QPoint(10, 10), owner.get()), 1);
    owner.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(carriedOut, 0);
}

TEST(Menu, WithoutAMenuNothingIsShownOrPosted) {
    CMenu menu;
    Owner owner;
    EXPECT_EQ(menu.TrackPopupMenu(0, QPoint(10, 10), &owner), 0);
    EXPECT_EQ(menu.TrackPopupMenu(CMenu::TPM_RETURNCMD, QPoint(10, 10), &owner), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(owner.commands.empty());
}

// A command item edited into another command item is the same item, so that what holds it (a
// host's copy of the menu) still reaches it, and one that carried a tick can still carry it; a
// separator or a submenu in between is replaced.
TEST(Menu, ModifyingACommandItemKeepsTheItem) {
    struct Case {
        const char* what;
        unsigned from;
        unsigned to;
        bool same;
    };
    const Case cases[] = {
        {"plain to ticked", CMenu::MF_STRING, CMenu::MF_CHECKED, true},
        {"ticked to plain", CMenu::MF_CHECKED, CMenu::MF_STRING, true},
        {"separator to command", CMenu::MF_SEPARATOR, CMenu::MF_STRING, false},
        {"command to separator", CMenu::MF_STRING, CMenu::MF_SEPARATOR, false},
    };
    for (const Case& c : cases) {
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        menu.AppendMenu(CMenu::MF_STRING, 501, "one");
        menu.AppendMenu(c.from, 502, "two");
        menu.AppendMenu(CMenu::MF_STRING, 503, "three");
        const QAction* before = menu.Handle()->actions().at(1);
        ASSERT_TRUE(menu.ModifyMenu(1, c.to, 602, "new"));
        ASSERT_EQ(menu.GetMenuItemCount(), 3) << c.what;
        EXPECT_EQ(menu.Handle()->actions().at(1) == before, c.same) << c.what;
        if (c.to & CMenu::MF_SEPARATOR) continue;
        EXPECT_EQ(menu.GetMenuItemID(1), 602) << c.what;
        EXPECT_EQ(menu.GetMenuString(1), "new") << c.what;
        EXPECT_EQ(menu.IsChecked(1), (c.to & CMenu::MF_CHECKED) != 0) << c.what;
        const bool wasCommand = !(c.from & CMenu::MF_SEPARATOR);
        EXPECT_EQ(menu.Handle()->actions().at(1)->isCheckable(),
                  ((c.to | (wasCommand ? c.from : 0)) & CMenu::MF_CHECKED) != 0)
            << c.what;
    }
}

// Items that carry a tick are checkable from the start; moving the tick changes nothing else.
TEST(Menu, CheckMenuItemMakesAnItemThatCarriesATick) {
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    for (int i = 0; i < 3; ++i) {
        menu.AppendMenu(CMenu::MF_STRING, 501 + i, QString::number(i));
        ASSERT_TRUE(menu.CheckMenuItem(i, i == 0 ? CMenu::MF_CHECKED : CMenu::MF_UNCHECKED));
    }
    menu.ModifyMenu(0, CMenu::MF_STRING, 501, "0");
    menu.ModifyMenu(2, CMenu::MF_CHECKED, 503, "2");
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(menu.Handle()->actions().at(i)->isCheckable()) << i;
        EXPECT_EQ(menu.IsChecked(i), i == 2) << i;
    }
    menu.AppendMenu(CMenu::MF_SEPARATOR);
    EXPECT_FALSE(menu.CheckMenuItem(3, CMenu::MF_CHECKED)) << "a separator carries none";
}

}  // namespace
