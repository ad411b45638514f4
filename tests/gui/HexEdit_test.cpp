// The hex-only edit and its spin buttons under the offscreen platform: what typing lets through,
// the change notices and the length limit.
#include "controls/HexEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <vector>

#include "controls/Paste.h"
#include "controls/SpinButtonCtrl.h"

namespace {

void Ctrl(QWidget* w, Qt::Key key) {
    QTest::keyClick(w, key, Qt::ControlModifier);
}

// Delivers the text as an input method does, in one event and with no key presses, so a filter
// that looks only at keys would miss it.
void Commit(QWidget* w, const QString& text) {
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

TEST(HexEdit, TypingLetsOnlyColourCharactersThrough) {
    // Each row gets a fresh edit holding start, runs act on it and compares the whole text
    // afterwards, so a refused key shows up as an unchanged start.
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
             // Had Ctrl+A selected the text, the typed 1 would have replaced it and left "1";
             // "ab1" shows that the caret stayed at the end with nothing selected.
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
             // From the caret between b and c, Backspace removes b, giving "acd", and Delete then
             // removes c, giving "ad".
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
    // Typing refuses every one of these characters, so "abz -" can come only from a paste that
    // skips the filter. The text must be on the clipboard before the loop, as the Ctrl+V row
    // proves something only when there is text to paste.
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
        // Declared after its parent so that it is destroyed first and leaves the parent's list of
        // children; the other way round, the parent would delete an object on the stack.
        CHexEdit edit(&dialog);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // The event is built and sent by hand because its accepted flag has to be read afterwards.
        // Qt passes a key event that a widget ignores on to the parent, which is how a dialog gets
        // to see Return and Escape.
        QApplication::sendEvent(&edit, &press);
        EXPECT_FALSE(press.isAccepted()) << key;
    }
}

// The running count is 1 and 2 for the same colour written twice, 4 after two empty writes, of
// which the second changes nothing, and 6 after two typed characters.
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

    // Seven characters stand in a field limited to three: a write by the program is neither cut
    // nor refused.
    edit.SetText("#ABCDEF");
    EXPECT_EQ(edit.text(), "#ABCDEF");

    // A paste keeps what fits, at the caret.
    edit.SetText("1");
    edit.setCursorPosition(0);
    // With "1" in the field and a limit of 3 there is room for two more, so 7 and 8 go in before
    // the 1, the 9 is dropped and the caret ends up behind the 8, at 2.
    edit.insert("789");
    EXPECT_EQ(edit.text(), "781");
    EXPECT_EQ(edit.cursorPosition(), 2);
}

// A paste source that answers only when the test says so, as a slow clipboard owner would.
struct DeferredSource {
    // One paste as the control asked for it. Holding on to done is what keeps the paste pending:
    // the text reaches the field only when the test calls it.
    struct Request {
        QClipboard::Mode mode;
        std::size_t maxBytes;
        std::function<void(const QString&)> done;
    };
    std::vector<Request> requests;
    // The returned function holds a pointer to this object, so the source has to outlive any
    // control that may still ask it; the tests declare it before the control or guard the dialog
    // only while both are in scope.
    CHexEdit::PasteSource Source() {
        return [this](QClipboard::Mode mode, std::size_t maxBytes,
                      std::function<void(const QString&)> done) {
            requests.push_back({mode, maxBytes, std::move(done)});
        };
    }
};

// Triggers the context menu's item called text, once the menu is open.
void ChooseFromContextMenu(const QString& text) {
    // The timer fires only from a running event loop, so this has to be called before the event
    // that opens the menu is sent. The text is captured by value because the call has returned by
    // then.
    QTimer::singleShot(0, [text] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // A failed assertion here leaves only the lambda; the test itself runs on and fails again
        // when it finds no request.
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions()) {
            // Qt may append the shortcut to an item's text after a tab, so only the beginning is
            // compared.
            if (a->text().startsWith(text)) {
                EXPECT_TRUE(a->isEnabled()) << text.toStdString();
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        ADD_FAILURE() << "no " << text.toStdString();
        // Without a match nothing else would dismiss the popup, and it would stay open over the
        // rest of the test.
        menu->close();
    });
}

TEST(HexEdit, EveryPasteWaitsForTheSourceAndInsertsWhatFitsWhenItArrives) {
    struct Case {
        const char* what;
        std::function<void(CHexEdit*)> act;
        QClipboard::Mode mode;
    };
    const auto contextMenu = [](CHexEdit* e) {
        // Looked up in Qt's own translation context, so that the text matches the item of the
        // standard menu in whatever language is loaded.
        ChooseFromContextMenu(QCoreApplication::translate("QLineEdit", "&Paste"));
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(2, 2),
                                e->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(e, &event);
    };
    const Case cases[] = {
        {"Shift+Insert", [](CHexEdit* e) { QTest::keyClick(e, Qt::Key_Insert, Qt::ShiftModifier); },
         QClipboard::Clipboard},
        {"context menu", contextMenu, QClipboard::Clipboard},
        {"middle button", [](CHexEdit* e) { QTest::mouseClick(e, Qt::MiddleButton); },
         QClipboard::Selection},
    };
    for (const Case& c : cases) {
        DeferredSource source;
        CHexEdit edit;
        edit.SetPasteSource(source.Source());
        edit.SetLimitText(7);
        edit.SetText("ab");
        edit.show();
        edit.setCursorPosition(2);
        c.act(&edit);
        // Not every platform has a primary selection. Where there is none, the middle button has
        // nothing to paste from and its row ends here, before the request is checked.
        const bool primary = QGuiApplication::clipboard()->supportsSelection();
        if (c.mode == QClipboard::Selection && !primary) continue;  // no primary selection here
        ASSERT_EQ(source.requests.size(), 1u) << c.what;
        EXPECT_EQ(source.requests[0].mode, c.mode) << c.what;
        // A character takes at most four bytes in UTF-8, so 28 bytes are enough for a field of
        // seven characters, whatever they are.
        EXPECT_GE(source.requests[0].maxBytes, 7u * 4) << c.what << ": room for 7 characters";
        EXPECT_EQ(edit.text(), "ab") << c.what << ": nothing until the text arrives";
        // "ab" leaves room for five of the seven characters, so "z -xy" goes in and "z0123" is
        // dropped. The z, the space and the minus show that the typing filter is not applied.
        source.requests[0].done("z -xyz0123");  // unfiltered, cut to the limit
        EXPECT_EQ(edit.text(), "abz -xy") << c.what;
    }
}

// Qt's colour dialog, guarded: its HTML field and its number boxes paste from the source too, by
// every paste key and by their context menus, and take the text only once it has arrived.
TEST(PasteGuard, TheColourDialogsFieldsAskTheSource) {
    QColorDialog dlg(QColor(0x10, 0x20, 0x30));
    // A native dialog would have no Qt child widgets, and the searches below would find nothing to
    // paste into.
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    DeferredSource source;
    CPasteGuard::Install(&dlg, source.Source());
    dlg.show();
    QLineEdit* html = nullptr;
    for (QLineEdit* e : dlg.findChildren<QLineEdit*>()) {
        // The HTML field is recognised by its content, a colour name that starts with #; the line
        // edits inside the number boxes hold plain digits.
        if (e->text().startsWith(u'#')) html = e;
    }
    auto* spin = dlg.findChild<QSpinBox*>();
    ASSERT_NE(html, nullptr);
    ASSERT_NE(spin, nullptr);
    auto* spinEdit = spin->findChild<QLineEdit*>();
    ASSERT_NE(spinEdit, nullptr);

    const auto menu = [](QWidget* w) {
        ChooseFromContextMenu(QCoreApplication::translate("QLineEdit", "&Paste"));
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(2, 2),
                                w->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(w, &event);
    };
    struct Case {
        const char* what;
        // The widget that gets the event, which need not be the one whose text changes: Ctrl+V
        // goes to the spin box, while the pasted number appears in the line edit inside it.
        QWidget* target;
        std::function<void(QWidget*)> act;
        QLineEdit* field;
        QString pasted;
        QString shown;
    };
    const Case cases[] = {
        {"HTML, Shift+Insert", html,
         [](QWidget* w) { QTest::keyClick(w, Qt::Key_Insert, Qt::ShiftModifier); }, html, "#abcdef",
         "#abcdef"},
        {"HTML, Ctrl+V", html,
         [](QWidget* w) { QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier); }, html, "#123456",
         "#123456"},
        {"HTML, context menu", html, menu, html, "#654321", "#654321"},
        {"number box, Ctrl+V", spin,
         [](QWidget* w) { QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier); }, spinEdit, "42",
         "42"},
        {"number box, context menu", spinEdit, menu, spinEdit, "17", "17"},
    };
    for (const Case& c : cases) {
        source.requests.clear();
        c.field->clear();
        // Read back after clearing instead of assumed empty, so the check below compares with
        // whatever the field really holds before the answer.
        const QString before = c.field->text();
        c.act(c.target);
        ASSERT_EQ(source.requests.size(), 1u) << c.what;
        EXPECT_EQ(source.requests[0].mode, QClipboard::Clipboard) << c.what;
        EXPECT_EQ(c.field->text(), before) << c.what << ": nothing until the text arrives";
        source.requests[0].done(c.pasted);
        EXPECT_EQ(c.field->text(), c.shown) << c.what;
    }
}

TEST(HexEdit, CtrlVAsksNothingAndALateAnswerAfterTheFieldIsGoneIsDropped) {
    DeferredSource source;
    // Held by pointer so that the test can destroy the field while its request is still pending.
    auto edit = std::make_unique<CHexEdit>();
    edit->SetPasteSource(source.Source());
    edit->show();
    Ctrl(edit.get(), Qt::Key_V);
    // Ctrl+V is refused before the source is reached, unlike Shift+Insert below, which leaves
    // exactly one request waiting.
    EXPECT_TRUE(source.requests.empty());
    QTest::keyClick(edit.get(), Qt::Key_Insert, Qt::ShiftModifier);
    ASSERT_EQ(source.requests.size(), 1u);
    edit.reset();
    source.requests[0].done("#123456");  // must not touch the destroyed field
}

// Ties a field to spin buttons with the range 0 to 255 and counts the field's change notices. The
// field is declared before the spin control and so outlives it. The counter is connected last, so
// nothing that the setup does to the field is counted.
class Spin : public ::testing::Test {
protected:
    void SetUp() override {
        spin.SetRange(0, 255);
        spin.SetBuddy(&field);
        QObject::connect(&field, &CHexEdit::EnChange, [this] { ++notices; });
    }
    void Click(const char* which) {
        // The buttons are found by their object names, "up" and "down".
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
    // A number out of range is first brought back into it and then stepped: 300 becomes 255, so up
    // stays at 255 and down gives 254. Only the leading digits count, so "12ab" is read as 12 and
    // goes up to 13.
    const Case cases[] = {
        {"255", "up", "255"}, {"300", "up", "255"}, {"300", "down", "254"},
        {"0", "down", "0"},   {"7", "up", "8"},     {"12ab", "up", "13"},
    };
    for (const Case& c : cases) {
        field.SetText(c.start);
        // Reset after the start text is written, as that write raises a notice of its own; what is
        // left to count is the step alone.
        notices = 0;
        Click(c.button);
        EXPECT_EQ(field.text(), c.expected) << c.start.toStdString() << " " << c.button;
        EXPECT_EQ(spin.Pos(), c.expected.toInt());
        EXPECT_EQ(notices, 1);  // the write raises the field's change notice like typing
    }
    // An empty field steps from the last position.
    field.SetText("");
    // The last row left the position at 13, so the step up from an empty field gives 14. This
    // depends on "12ab" staying the last row.
    Click("up");
    EXPECT_EQ(field.text(), "14");
}

TEST_F(Spin, ArrowKeysInTheFieldStepIt) {
    field.SetText("41");
    // The keys go to the field, not to the spin control, and still step it: 41 up to 42, then down
    // twice to 40.
    QTest::keyClick(&field, Qt::Key_Up);
    EXPECT_EQ(field.text(), "42");
    QTest::keyClick(&field, Qt::Key_Down);
    QTest::keyClick(&field, Qt::Key_Down);
    EXPECT_EQ(field.text(), "40");
}

}  // namespace
