// The real program as Orca speaks it: what a blind user hears after each thing done from the
// keyboard, wherever the focus is.
#include "e2e/ScreenReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "colour/SlotTable.h"
#include "e2e/Harness.h"
#include "res/DialogTemplates.h"
#include "res/Resource.h"

namespace {

using namespace e2e;
using Speech = std::vector<std::string>;

constexpr const char* kMainTitle = "Tintpost Ver 1.0";

class ScreenReaderSpeech : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.StartWindowManager());
        ASSERT_TRUE(x.StartAccessibilityBus());
        program = std::make_unique<Program>(x, std::vector<std::string>{},
                                            Env{{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}});
        ASSERT_TRUE(program->WaitForMainWindow()) << program->Stderr();
        reader = std::make_unique<AccessibleTree>(x, program->Pid());
        ASSERT_FALSE(reader->WaitForWindow(kMainTitle).empty()) << "the program is not on the bus";
        ASSERT_TRUE(orca.Start()) << "Orca does not start";
    }

    // Puts the keyboard focus on control id of the main window, as a screen reader's user
    // reaches it, and waits until it is there.
    bool Focus(int id) {
        const std::vector<AccessibleNode> tree = reader->Read();
        const AccessibleNode* n =
            AccessibleTree::At(tree, AccessibleTree::WindowPath(tree, kMainTitle), ControlRect(id));
        if (!n || !reader->DoAction(n->path, "SetFocus")) return false;
        const std::string path = n->path;
        return WaitUntil([&] {
            const std::optional<AccessibleNode> f = reader->Focused();
            return f && f->path == path;
        });
    }

    // Control id of the main window as the tree has it now; an empty node when it is not there.
    AccessibleNode Node(int id) const {
        const std::vector<AccessibleNode> tree = reader->Read();
        const AccessibleNode* n =
            AccessibleTree::At(tree, AccessibleTree::WindowPath(tree, kMainTitle), ControlRect(id));
        return n ? *n : AccessibleNode{};
    }

    // What Orca said after the first utterance that holds mark (all of it without a mark).
    static Speech After(const Speech& speech, const std::string& mark) {
        const auto at = std::find_if(speech.begin(), speech.end(), [&](const std::string& s) {
            return s.find(mark) != std::string::npos;
        });
        return at == speech.end() ? Speech{} : Speech(at + 1, speech.end());
    }

    XServer x;
    std::unique_ptr<Program> program;
    std::unique_ptr<AccessibleTree> reader;
    ScreenReader orca{x};
};

TEST_F(ScreenReaderSpeech, EachNewStatusIsSpokenOnceWhereverTheFocusIs) {
    // A copy from a colour button, with the focus staying on the button.
    ASSERT_TRUE(Focus(ColorId(2)));
    ASSERT_TRUE(x.KeysToFocus({"space"}));
    ASSERT_TRUE(WaitUntil([&] { return x.ReadClipboard() == "#00FF00"; }));
    const std::string copied = colour::CopyStatusText("#00FF00");
    EXPECT_TRUE(orca.WaitForSpeech(copied)) << ScreenReader::Transcript(orca.Speech());
    // A lock, with the focus on the lock.
    ASSERT_TRUE(Focus(LockId(3)));
    ASSERT_TRUE(x.KeysToFocus({"space"}));
    std::string locked;
    ASSERT_TRUE(WaitUntil(
        [&] {
            locked = Node(IDC_STATUS).name;
            return locked.find('3') != std::string::npos;
        },
        5s, 100ms));
    locked.resize(std::min(locked.size(), locked.find('\n')));
    EXPECT_TRUE(orca.WaitForSpeech(locked)) << ScreenReader::Transcript(orca.Speech());
    const Speech speech = orca.Stop();
    EXPECT_EQ(
        std::count_if(speech.begin(), speech.end(),
                      [&](const std::string& s) { return s.find(copied) != std::string::npos; }),
        1)
        << ScreenReader::Transcript(speech);
}

TEST_F(ScreenReaderSpeech, UpAndDownInAComponentFieldAreSpokenAsTheNewNumber) {
    // Slot 1 is #FF0000: red 255 steps down; green 0 steps up.
    ASSERT_TRUE(Focus(IDC_RED));
    ASSERT_TRUE(x.KeysToFocus({"Down"}));
    EXPECT_TRUE(orca.WaitForSpeech("254")) << ScreenReader::Transcript(orca.Speech());
    ASSERT_TRUE(x.KeysToFocus({"Down"}));
    EXPECT_TRUE(orca.WaitForSpeech("253")) << ScreenReader::Transcript(orca.Speech());
    ASSERT_TRUE(Focus(IDC_GREEN));
    ASSERT_TRUE(x.KeysToFocus({"Up"}));
    EXPECT_TRUE(WaitUntil(
        [&] {
            const Speech green = After(orca.Speech(), "绿");
            return std::find(green.begin(), green.end(), "1") != green.end();
        },
        10s, 50ms))
        << ScreenReader::Transcript(orca.Speech());
}

TEST_F(ScreenReaderSpeech, SpaceOnThePickerToggleIsSpokenWithItsState) {
    const auto saidAfterFocus = [&](const std::string& state) {
        return WaitUntil(
            [&] {
                const Speech after = After(orca.Speech(), "取色器 check box");
                return std::find(after.begin(), after.end(), state) != after.end();
            },
            10s, 50ms);
    };
    ASSERT_TRUE(Focus(IDC_PICKER_TOGGLE));
    ASSERT_TRUE(x.KeysToFocus({"space"}));
    ASSERT_NE(program->WaitForFloatingWindow(), 0u);
    EXPECT_TRUE(saidAfterFocus("checked")) << ScreenReader::Transcript(orca.Speech());
    ASSERT_TRUE(Focus(IDC_PICKER_TOGGLE));
    ASSERT_TRUE(x.KeysToFocus({"space"}));
    ASSERT_TRUE(WaitUntil([&] { return program->WaitForFloatingWindow(0s) == 0; }));
    EXPECT_TRUE(saidAfterFocus("not checked")) << ScreenReader::Transcript(orca.Speech());
}

}  // namespace
