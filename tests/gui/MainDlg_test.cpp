// The main window under the offscreen platform: start-up state, clipboard intake, copying,
// locking and the editor's nested change handlers.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTest>
#include <functional>
#include <map>
#include <vector>

#include "controls/DblClkFlatButton.h"
#include "controls/FlatToggleButton.h"
#include "controls/FrameClock.h"
#include "controls/HexEdit.h"
#include "controls/SpinButtonCtrl.h"
#include "controls/StateBitmapButton.h"
#include "dialogkit/ColorDialog.h"
#include "dialogkit/DialogTemplate.h"
#include "gui/MainDlgFixture.h"

TEST_F(MainWindow, StartsWithTheDefaultsAndSlotOneInTheEditor) {
    EXPECT_EQ(Editor(), "255,0,0 #FF0000");
    EXPECT_EQ(Text(LabelId(1)), "#FF0000");
    EXPECT_EQ(Text(LabelId(8)), "#000000");
    EXPECT_EQ(Text(IDC_STATUS),
              QString::fromUtf8("初始化完成。\n等待接收新的颜色值。\n所有色值均未锁定。"));
    EXPECT_EQ(Item<CStateBitmapButton>(SelectId(1))->DrawState(),
              CStateBitmapButton::STATE_SELECTED);
    EXPECT_EQ(Item<CStateBitmapButton>(SelectId(2))->DrawState(), CStateBitmapButton::STATE_NORMAL);
    EXPECT_EQ(Colour(3), 16711680u);

    CMenu& menu = dlg->CopyMenu();
    ASSERT_EQ(menu.GetMenuItemCount(), 8);
    const char* texts[] = {"#FF0000", "#00FF00", "#0000FF", "#808000",
                           "#800080", "#008080", "#FFFFFF", "#000000"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(menu.GetMenuString(i), texts[i]);
        EXPECT_EQ(menu.GetMenuItemID(i), ColorId(i + 1));
    }
    EXPECT_EQ(Slot(1), "#FF0000");  // what was on the clipboard at start is not taken in
}

TEST_F(MainWindow, ClipboardColoursLandInTheSlotsAndTheEditorShowsTheCurrentOne) {
    Copy("123abc");
    EXPECT_EQ(Slot(1), "#123ABC");  // slot 1 is current: the editor canonicalises it
    EXPECT_EQ(Slot(2), "#FF0000");
    EXPECT_EQ(Editor(), "18,58,188 #123ABC");
    EXPECT_EQ(Text(LabelId(2)), "#FF0000");

    Item<CStateBitmapButton>(SelectId(3))->click();  // slot 3 current
    Copy("abcdef");
    EXPECT_EQ(Slot(1), "#abcdef");  // not current: keeps its case
    EXPECT_EQ(Text(LabelId(1)), "#abcdef");
    EXPECT_EQ(Editor(), "255,0,0 #FF0000");  // slot 3 now holds the former slot 2

    for (const char* ignored : {"#12 456\n", "", "zzzzzz", "#12345"}) Copy(ignored);
    EXPECT_EQ(Slot(1), "#abcdef");
}

TEST_F(MainWindow, CopyingASlotPutsItsTextOnTheClipboardAndMakesItCurrent) {
    QTest::mouseClick(Item<CDblClkFlatButton>(ColorId(2)), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "#00FF00");
    EXPECT_EQ(Text(IDC_STATUS), QString::fromUtf8("新色值#00FF00已经植入剪贴板了。"));
    EXPECT_EQ(dlg->Slots().CurrentSlot(), 2);
    EXPECT_EQ(Editor(), "0,255,0 #00FF00");
    EXPECT_EQ(Item<CStateBitmapButton>(SelectId(2))->DrawState(),
              CStateBitmapButton::STATE_SELECTED);
    EXPECT_EQ(Item<CStateBitmapButton>(SelectId(1))->DrawState(), CStateBitmapButton::STATE_NORMAL);
    EXPECT_EQ(Slot(1), "#FF0000");  // the copy came back as a duplicate

    // Choosing the copy menu's item does the same as the button.
    dlg->PostCommand(ColorId(4));
    QCoreApplication::processEvents();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "#808000");
    EXPECT_EQ(dlg->Slots().CurrentSlot(), 4);
}

TEST_F(MainWindow, LockButtonsLockTheirSlotAndSayIt) {
    QTest::mouseClick(Item<CFlatToggleButton>(LockId(3)), Qt::LeftButton);
    EXPECT_TRUE(dlg->Slots().At(3).locked);
    EXPECT_EQ(Text(IDC_STATUS),
              QString::fromUtf8("第3个色值已经被锁定。\n锁定的颜色值将无法自动更新。"));
    Copy("#010203");
    EXPECT_EQ(Slot(3), "#0000FF");
    EXPECT_EQ(Slot(4), "#00FF00");
    QTest::mouseClick(Item<CFlatToggleButton>(LockId(3)), Qt::LeftButton);
    EXPECT_FALSE(dlg->Slots().At(3).locked);
    EXPECT_TRUE(Text(IDC_STATUS).contains(QString::fromUtf8("解锁。")));
}

TEST_F(MainWindow, HexFieldTakesASevenByteTextOnlyWhenComplete) {
    Type(IDC_HEX, "#ff80");
    EXPECT_EQ(Slot(1), "#ff80");
    EXPECT_EQ(Text(LabelId(1)), "#FF0000");
    EXPECT_EQ(Editor(), "255,0,0 #ff80");
    EXPECT_EQ(Colour(1), 255u);

    QTest::keyClicks(Item<CHexEdit>(IDC_HEX), "00");
    EXPECT_EQ(Slot(1), "#FF8000");
    EXPECT_EQ(Text(LabelId(1)), "#FF8000");
    EXPECT_EQ(Editor(), "255,128,0 #FF8000");
    EXPECT_EQ(Colour(1), colour::PackColor(255, 128, 0));

    Type(IDC_HEX, "1234567");
    EXPECT_EQ(Slot(1), "#234567");
    EXPECT_EQ(Editor(), "35,69,103 #234567");
}

TEST_F(MainWindow, ComponentFieldsComposeTheSlotText) {
    struct Case {
        int field;
        const char* typed;
        const char* editor;
    };
    const Case cases[] = {
        // A value above 255 is taken as 255, and the field is rewritten with it.
        {IDC_RED, "300", "255,0,0 #FF0000"},
        {IDC_GREEN, "128", "255,128,0 #FF8000"},
        {IDC_RED, "", "0,128,0 #008000"},
        {IDC_BLUE, "7", "0,128,7 #008007"},
    };
    for (const Case& c : cases) {
        Type(c.field, c.typed);
        EXPECT_EQ(Editor(), c.editor) << c.typed;
    }
    EXPECT_EQ(Slot(1), "#008007");
    EXPECT_EQ(dlg->Slots().At(1).r, 0);
    EXPECT_EQ(Text(LabelId(1)), "#008007");

    Type(IDC_RED, "300");
    EXPECT_EQ(dlg->Slots().At(1).r, 255);
    // The caret stays at the end of what is being typed, through the nested rewrites.
    EXPECT_EQ(Item<CHexEdit>(IDC_RED)->cursorPosition(), 3);
}

// The editor's handlers nest, and each write of a field runs them again: a value taken in must
// end with each field written once, not rewritten from the text it was just composed into.
TEST_F(MainWindow, AValueTakenInWritesEachFieldOnce) {
    std::map<int, int> writes;
    for (int id : {IDC_RED, IDC_GREEN, IDC_BLUE, IDC_HEX})
        QObject::connect(Item<CHexEdit>(id), &CHexEdit::EnChange, [&writes, id] { ++writes[id]; });
    const std::map<int, int> once{{IDC_RED, 1}, {IDC_GREEN, 1}, {IDC_BLUE, 1}, {IDC_HEX, 1}};
    for (const char* value : {"#123456", "abcdef", "#0A0B0C"}) {
        writes.clear();
        Copy(value);
        EXPECT_EQ(writes, once) << value;
    }
    // Canonicalised, as when every field was written again.
    EXPECT_EQ(Editor(), "10,11,12 #0A0B0C");
    EXPECT_EQ(Slot(1), "#0A0B0C");
    EXPECT_EQ(Slot(2), "#ABCDEF");

    // A component field typed with a value out of range is still rewritten by the hex handler.
    Type(IDC_RED, "300");
    EXPECT_EQ(Editor(), "255,11,12 #FF0B0C");
}

namespace {

// Keeps the text a label has each time it is painted.
class CPaintedTexts : public QObject {
public:
    explicit CPaintedTexts(QLabel* label) : m_label(label) { label->installEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == m_label && e->type() == QEvent::Paint) texts << m_label->text();
        return false;
    }

private:
    QLabel* m_label;
};

}  // namespace

// After quiet the slot a value lands in is painted before the editor is filled; a text the editor
// then rewrites (a current slot's, in another case or without its '#') must never be painted on
// the way, only where the editor leaves it.
TEST_F(MainWindow, AValuePaintedAheadOfTheEditorIsTheOneItLeaves) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
    Settled();
    CPaintedTexts painted(Item<QLabel>(LabelId(1)));
    const struct {
        const char* copied;
        const char* shown;
    } cases[] = {{"#ABCDEF", "#ABCDEF"}, {"123abc", "#123ABC"}, {"#0a0b0c", "#0A0B0C"}};
    for (const auto& c : cases) {
        painted.texts.clear();
        // Quiet is an absence of events, so a fixed span: the change then takes the way that
        // shows it at once.
        QTest::qWait(2 * CFrameClock::kFrameMs);
        Copy(c.copied);
        EXPECT_TRUE(QTest::qWaitFor([&] { return painted.texts.contains(c.shown); })) << c.copied;
        for (const QString& t : painted.texts) EXPECT_EQ(t, c.shown) << c.copied;
    }
}

TEST_F(MainWindow, SpinButtonsStayWithinTheRange) {
    auto* red = Item<CHexEdit>(IDC_RED);
    red->setFocus();
    QTest::keyClick(red, Qt::Key_Up);
    EXPECT_EQ(red->text(), "255");
    QTest::keyClick(red, Qt::Key_Down);
    EXPECT_EQ(Editor(), "254,0,0 #FE0000");
    EXPECT_EQ(Slot(1), "#FE0000");
}

TEST_F(MainWindow, JunkInEveryFieldNeverLoopsAndLeavesWellFormedColours) {
    const QStringList junk{"-12",     "abc", "#",      "99999999", "\x01\x02",
                           "#zz##zz", "",    "１２３", "#ABCDEF0", QString(5000, 'f')};
    for (int id : {IDC_RED, IDC_GREEN, IDC_BLUE, IDC_HEX}) {
        for (const QString& j : junk) {
            auto* e = Item<CHexEdit>(id);
            e->setFocus();
            e->selectAll();
            e->insert(j);  // as a paste from the context menu would
            if (id != IDC_HEX) {
                const QString hex = Text(IDC_HEX);
                EXPECT_EQ(hex.size(), 7) << hex.toStdString();
                EXPECT_TRUE(colour::HasOnlyColorTextChars(hex.toStdString()));
            }
        }
    }
}

TEST_F(MainWindow, TabWalksTheTemplateOrder) {
    // The rows' lock and colour buttons, the select buttons, the four fields, then the command
    // buttons.
    std::vector<int> expected;
    for (int k = 0; k < 8; ++k) {
        expected.push_back(LockId(k + 1));
        expected.push_back(ColorId(k + 1));
    }
    for (int k = 0; k < 8; ++k) expected.push_back(SelectId(k + 1));
    for (int id : {IDC_RED, IDC_GREEN, IDC_BLUE, IDC_HEX, IDOK, IDC_SETTINGS, IDC_ABOUT,
                   IDC_PALETTE, IDC_EXIT, IDC_PICKER_TOGGLE})
        expected.push_back(id);

    std::vector<int> walked;
    QWidget* w = dlg;
    for (int i = 0; i < 200 && walked.size() < expected.size(); ++i) {
        w = w->nextInFocusChain();
        if ((w->focusPolicy() & Qt::TabFocus) && GetDlgCtrlID(w) != 0)
            walked.push_back(GetDlgCtrlID(w));
    }
    EXPECT_EQ(walked, expected);
}

TEST_F(MainWindow, EnterActsOnNoFocusedControl) {
    // Enter means the Hide button's command wherever the focus is: it hides the window, and
    // copies nothing, ends nothing, opens no dialog and latches no toggle.
    bool ended = false;
    QObject::connect(dlg, &QDialog::finished, [&ended] { ended = true; });
    const CColorDialogSeam colours;
    ModalDialogCloser closer;
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Return, Qt::NoModifier},
                                                              {Qt::Key_Enter, Qt::KeypadModifier}};
    for (int id :
         {ColorId(1), IDC_EXIT, IDC_PALETTE, IDC_PICKER_TOGGLE, LockId(2), SelectId(3), IDC_HEX}) {
        for (const auto& [key, modifiers] : keys) {
            dlg->show();
            auto* w = Item<QWidget>(id);
            w->setFocus();
            ASSERT_EQ(dlg->focusWidget(), w) << id;
            QTest::keyClick(w, key, modifiers);
            EXPECT_FALSE(ended) << id;
            EXPECT_FALSE(dlg->isVisible()) << id << ": hidden into the tray";
        }
    }
    EXPECT_TRUE(colours.Shown().empty());
    EXPECT_EQ(closer.dialogs, 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "#ABCDEF");
    EXPECT_EQ(Text(IDC_STATUS), QString::fromStdString(colour::StartupStatusText()));
    EXPECT_EQ(dlg->Slots().CurrentSlot(), 1);
    EXPECT_FALSE(dlg->Slots().At(2).locked);
    EXPECT_EQ(Item<CFlatToggleButton>(IDC_PICKER_TOGGLE)->IsLatched(), 0);
}

// Escape ends the window only by a press of its own: a held key repeats as a release and a press
// of the same time, whether or not the press comes marked as a repeat.
TEST_F(MainWindow, OnlyAnEscapeOfItsOwnEndsTheWindow) {
    bool ended = false;
    QObject::connect(dlg, &QDialog::finished, [&ended] { ended = true; });
    const auto send = [this](QEvent::Type type, bool repeat, quint64 time) {
        QKeyEvent e(type, Qt::Key_Escape, Qt::NoModifier, QString(), repeat);
        e.setTimestamp(time);
        QApplication::sendEvent(dlg, &e);
    };
    send(QEvent::KeyRelease, true, 1000);
    send(QEvent::KeyPress, true, 1000);
    send(QEvent::KeyRelease, false, 1040);
    send(QEvent::KeyPress, false, 1040);
    EXPECT_FALSE(ended);
    send(QEvent::KeyRelease, false, 1055);
    send(QEvent::KeyPress, false, 1700);
    EXPECT_TRUE(ended);
}

TEST_F(MainWindow, TheCopyStatusNamesTheTextPutOnTheClipboard) {
    // A slot's text goes onto the clipboard as it is; the status names it even when the
    // clipboard's notice takes the value in again in its canonical form.
    const struct {
        const char* typed;
        const char* copied;
    } cases[] = {
        {"ff8000", "ff8000"},
        {"#ab", "#ab"},
        {"#12abef", "#12ABEF"},  // seven bytes: the editor has made it canonical
    };
    for (const auto& c : cases) {
        Type(IDC_HEX, c.typed);
        QTest::mouseClick(Item<CDblClkFlatButton>(ColorId(1)), Qt::LeftButton);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.copied) << c.typed;
        EXPECT_EQ(Text(IDC_STATUS), QString::fromUtf8("新色值%1已经植入剪贴板了。").arg(c.copied))
            << c.typed;
    }
}

TEST_F(MainWindow, ASelectButtonSelectsOnlyOnALeftReleaseOverIt) {
    auto* three = Item<CStateBitmapButton>(SelectId(3));
    const struct {
        const char* name;
        QPoint release;
        bool selects;
    } cases[] = {
        {"dragged off to the left", QPoint(-20, 5), false},
        {"dragged off below", QPoint(5, three->height() + 10), false},
        {"released over it", three->rect().center(), true},
    };
    for (const auto& c : cases) {
        QTest::mousePress(three, Qt::LeftButton, {}, three->rect().center());
        QTest::mouseRelease(three, Qt::LeftButton, {}, c.release);
        const int current = c.selects ? 3 : 1;
        EXPECT_EQ(dlg->Slots().CurrentSlot(), current) << c.name;
        for (int n = 1; n <= colour::kSlotCount; ++n) {
            EXPECT_EQ(Item<CStateBitmapButton>(SelectId(n))->DrawState(),
                      n == current ? CStateBitmapButton::STATE_SELECTED
                                   : CStateBitmapButton::STATE_NORMAL)
                << c.name << ", button " << n;
        }
    }
}

// What a screen reader hears of the slot rows follows every change of the slots: each colour
// button is named with its slot and the value its label shows, and the select button of the
// current slot alone is checked.
TEST_F(MainWindow, TheSlotButtonsNamesAndStatesFollowTheSlots) {
    const auto name = [this](int id) {
        return QAccessible::queryAccessibleInterface(Item<QWidget>(id))->text(QAccessible::Name);
    };
    const auto checked = [this](int id) {
        return QAccessible::queryAccessibleInterface(Item<QWidget>(id))->state().checked != 0;
    };
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"the defaults", [] {}},
        {"a colour from the clipboard", [&] { Copy("123abc"); }},
        {"a part of a value typed into the hex field", [&] { Type(IDC_HEX, "#ab"); }},
        {"a whole value typed into the hex field", [&] { Type(IDC_HEX, "#0a0b0c"); }},
        {"a component field", [&] { Type(IDC_RED, "200"); }},
        {"another slot selected, then a colour from the clipboard",
         [&] {
             Item<CStateBitmapButton>(SelectId(3))->click();
             Copy("abcdef");
         }},
        {"a picked colour", [&] { FloatWndOwner().OnPickedColor(colour::PackColor(1, 2, 3)); }},
        {"a slot copied", [&] { Item<CDblClkFlatButton>(ColorId(6))->click(); }},
    };
    for (const auto& [what, change] : changes) {
        change();
        for (int n = 1; n <= colour::kSlotCount; ++n) {
            const QString label = Text(LabelId(n));
            const QString colour = name(ColorId(n));
            EXPECT_TRUE(colour.contains(label)) << what << ": " << colour.toStdString();
            EXPECT_TRUE(QString(colour).remove(label).contains(QString::number(n)))
                << what << ": " << colour.toStdString();
            EXPECT_EQ(checked(SelectId(n)), n == dlg->Slots().CurrentSlot()) << what << ", " << n;
        }
    }
    EXPECT_EQ(Text(LabelId(1)), "#010203");  // the changes did reach the labels
}
