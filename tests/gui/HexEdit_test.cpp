// The hex-only edit and its spin buttons under the offscreen platform: what typing lets through,
// the change notices and the length limit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "controls/HexEdit.h"
#include "controls/SpinButtonCtrl.h"

namespace {

void Ctrl(QWidget* w, Qt::Key key) {
    QTest::keyClick(w, key, Qt::ControlModifier);
}

void Commit(QWidget* w, const QString& text) {
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

TEST(HexEdit, TypingLetsOnlyColourCharactersThrough) {
    struct Case {
        const char* name;
        bool numberOnly;
        QString start;  // caret at the end
        std::function<void(CHexEdit*)> act;
        QString expected;
    };
    const Case cases[] = {
        {"colour text", false, "", [](CHexEdit* e) { QTest::keyClicks(e, "#a1B2c3"); }, "#a1B2c3"},
        {"space", false, "ab", [](CHexEdit* e) { QTest::keyClick(e, ' '); }, "ab"},
        {"g", false, "ab", [](CHexEdit* e) { QTest::keyClick(e, 'g'); }, "ab"},
        {"minus", false, "ab", [](CHexEdit* e) { QTest::keyClick(e, '-'); }, "ab"},
        {"x", false, "ab", [](CHexEdit* e) { QTest::keyClick(e, 'x'); }, "ab"},
        {"control character", false, "ab",
         [](CHexEdit* e) { QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QChar(1), {}); },
         "ab"},
        {"Ctrl+A selects nothing", false, "ab",
         [](CHexEdit* e) {
             Ctrl(e, Qt::Key_A);
             QTest::keyClick(e, '1');
         },
         "ab1"},
        {"Ctrl+V pastes nothing", false, "ab", [](CHexEdit* e) { Ctrl(e, Qt::Key_V); }, "ab"},
        {"Ctrl+Z undoes nothing", false, "ab",
         [](CHexEdit* e) {
             QTest::keyClick(e, 'c');
             Ctrl(e, Qt::Key_Z);
         },
         "abc"},
        {"Shift+Insert pastes unfiltered", false, "ab",
         [](CHexEdit* e) { QTest::keyClick(e, Qt::Key_Insert, Qt::ShiftModifier); }, "abz -"},
        {"Backspace and Delete", false, "abcd",
         [](CHexEdit* e) {
             e->setCursorPosition(2);
             QTest::keyClick(e, Qt::Key_Backspace);
             QTest::keyClick(e, Qt::Key_Delete);
         },
         "ad"},
        {"input method commit", false, "", [](CHexEdit* e) { Commit(e, "g1 #F"); }, "1#F"},
        {"number only refuses a", true, "1", [](CHexEdit* e) { QTest::keyClick(e, 'a'); }, "1"},
        {"number only refuses #", true, "1", [](CHexEdit* e) { QTest::keyClick(e, '#'); }, "1"},
        {"number only takes 7", true, "1", [](CHexEdit* e) { QTest::keyClick(e, '7'); }, "17"},
    };
    QGuiApplication::clipboard()->setText(QStringLiteral("z -"));
    for (const Case& c : cases) {
        CHexEdit edit;
        edit.SetNumberOnly(c.numberOnly);
        edit.SetText(c.start);
        edit.show();
        c.act(&edit);
        EXPECT_EQ(edit.text(), c.expected) << c.name;
    }
}

TEST(HexEdit, ReturnAndEscapeReachTheDialog) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QWidget dialog;
        CHexEdit edit(&dialog);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&edit, &press);
        EXPECT_FALSE(press.isAccepted()) << key;
    }
}

TEST(HexEdit, EveryProgramWriteNotifiesOnceEvenWithTheSameText) {
    CHexEdit edit;
    int notices = 0;
    QObject::connect(&edit, &CHexEdit::EnChange, [&] { ++notices; });
    edit.SetText("#ABCDEF");
    EXPECT_EQ(notices, 1);
    edit.SetText("#ABCDEF");
    EXPECT_EQ(notices, 2);
    edit.SetText("");
    edit.SetText("");
    EXPECT_EQ(notices, 4);
    QTest::keyClicks(&edit, "1a");
    EXPECT_EQ(notices, 6);
    QTest::keyClick(&edit, 'z');  // dropped: no change, no notice
    EXPECT_EQ(notices, 6);
}

TEST(HexEdit, LimitBindsTypingAndPastingButNotProgramWrites) {
    CHexEdit edit;
    edit.SetLimitText(3);
    int notices = 0;
    QObject::connect(&edit, &CHexEdit::EnChange, [&] { ++notices; });

    QTest::keyClicks(&edit, "12345");
    EXPECT_EQ(edit.text(), "123");
    EXPECT_EQ(notices, 3);  // the refused keys changed nothing

    edit.SetText("#ABCDEF");
    EXPECT_EQ(edit.text(), "#ABCDEF");

    // A paste keeps what fits, at the caret.
    edit.SetText("1");
    edit.setCursorPosition(0);
    edit.insert("789");
    EXPECT_EQ(edit.text(), "781");
    EXPECT_EQ(edit.cursorPosition(), 2);
}

class Spin : public ::testing::Test {
protected:
    void SetUp() override {
        spin.SetRange(0, 255);
        spin.SetBuddy(&field);
        QObject::connect(&field, &CHexEdit::EnChange, [this] { ++notices; });
    }
    void Click(const char* which) {
        auto* b = spin.findChild<QToolButton*>(QString::fromLatin1(which));
        ASSERT_NE(b, nullptr);
        b->click();
    }

    CHexEdit field;
    CSpinButtonCtrl spin;
    int notices = 0;
};

TEST_F(Spin, StepsTheFieldWithinTheRange) {
    struct Case {
        QString start;
        const char* button;
        QString expected;
    };
    const Case cases[] = {
        {"255", "up", "255"}, {"300", "up", "255"}, {"300", "down", "254"},
        {"0", "down", "0"},   {"7", "up", "8"},     {"12ab", "up", "13"},
    };
    for (const Case& c : cases) {
        field.SetText(c.start);
        notices = 0;
        Click(c.button);
        EXPECT_EQ(field.text(), c.expected) << c.start.toStdString() << " " << c.button;
        EXPECT_EQ(spin.Pos(), c.expected.toInt());
        EXPECT_EQ(notices, 1);  // the write raises the field's change notice like typing
    }
    // An empty field steps from the last position.
    field.SetText("");
    Click("up");
    EXPECT_EQ(field.text(), "14");
}

TEST_F(Spin, ArrowKeysInTheFieldStepIt) {
    field.SetText("41");
    QTest::keyClick(&field, Qt::Key_Up);
    EXPECT_EQ(field.text(), "42");
    QTest::keyClick(&field, Qt::Key_Down);
    QTest::keyClick(&field, Qt::Key_Down);
    EXPECT_EQ(field.text(), "40");
}

}  // namespace
