// An Escape sent to a box over the main window (as automation and assistive tools send keys,
// through `xdotool key --window`) closes that box and nothing else: the program goes on with its
// slots. xdotool presses the key through XTEST when the window has the focus and then fails to
// send the release to the box that has gone, so the key stays down and repeats into the main
// window, as a real Escape held a moment too long does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <thread>

#include "e2e/Harness.h"
#include "res/Resource.h"

namespace e2e {
namespace {

class DialogEscapeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.StartWindowManager());
        program = std::make_unique<Program>(x);
        ASSERT_TRUE(program->WaitForMainWindow()) << program->Stderr();
    }
    void TearDown() override { x.RunClient({"xdotool", "keyup", "Escape"}); }

    QColor Slot(int n) const {
        return ColourAt(program->Screenshot(), program->ControlRect(ColorId(n)));
    }

    // How long a held key takes to repeat a few times, from the server's own settings.
    std::chrono::milliseconds SeveralRepeats() {
        std::istringstream q(x.RunClient({"xset", "q"}).out);
        int delay = 660;
        int rate = 25;
        for (std::string word; q >> word;) {
            if (word == "delay:") q >> delay;
            if (word == "rate:") q >> rate;
        }
        return std::chrono::milliseconds(delay + 5 * 1000 / std::max(rate, 1));
    }

    XServer x;
    std::unique_ptr<Program> program;
};

TEST_F(DialogEscapeTest, ASentEscapeClosesOnlyItsBox) {
    ASSERT_TRUE(x.SetClipboard("#123456"));
    ASSERT_TRUE(WaitUntil([&] { return Slot(1) == QColor(0x12, 0x34, 0x56); }));

    const struct {
        int button;
        const char* title;
    } boxes[] = {
        {IDC_ABOUT, "^关于Tintpost Ver 1\\.0$"},
        {IDC_SETTINGS, "^参数设置$"},
        {IDC_PALETTE, "^选择颜色$"},
    };
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.title);
        ASSERT_TRUE(program->ClickControl(box.button));
        const WindowId w = x.WaitForWindow(box.title);
        ASSERT_NE(w, 0u);
        x.RunClient({"xdotool", "key", "--window", std::to_string(w), "Escape"});
        ASSERT_TRUE(WaitUntil([&] { return !x.WindowShown(box.title); }))
            << x.SaveScreenshot("box");
        // The absence of an end can only be waited for: the key repeats meanwhile.
        std::this_thread::sleep_for(SeveralRepeats());
        x.RunClient({"xdotool", "keyup", "Escape"});
        ASSERT_TRUE(program->Running()) << program->Stderr();
        EXPECT_EQ(Slot(1), QColor(0x12, 0x34, 0x56));
    }
    // A press of its own still ends the program, as Escape in the main window does.
    x.RunClient({"xdotool", "key", "--window", std::to_string(program->Window()), "Escape"});
    EXPECT_EQ(program->WaitForExit(), 0);
}

// A box opened by a double click, the second click landing on the window the box now blocks, has
// the keyboard all the same: keys typed without a click into it reach it.
TEST_F(DialogEscapeTest, ABoxOpenedByADoubleClickHasTheKeyboard) {
    const struct {
        int button;
        const char* title;
    } boxes[] = {
        {IDC_SETTINGS, "^参数设置$"},
        {IDC_ABOUT, "^关于Tintpost Ver 1\\.0$"},
    };
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.title);
        const QPoint at = program->ControlRect(box.button).center();
        ASSERT_TRUE(
            x.RunClient({"xdotool", "mousemove", "--window", std::to_string(program->Window()),
                         std::to_string(at.x()), std::to_string(at.y()), "click", "--repeat", "2",
                         "--delay", "80", "1"})
                .Ok());
        const WindowId w = x.WaitForWindow(box.title);
        ASSERT_NE(w, 0u);
        EXPECT_TRUE(WaitUntil([&] { return x.ActiveWindow() == w; })) << "the box is active";
        ASSERT_TRUE(x.KeysToFocus({"Escape"}));
        EXPECT_TRUE(WaitUntil([&] { return !x.WindowShown(box.title); }))
            << x.SaveScreenshot("box");
        ASSERT_TRUE(program->Running());
        x.RunClient({"xdotool", "keyup", "Escape"});
    }
}

}  // namespace
}  // namespace e2e
