// Enter is the main window's Hide and the options sheet's OK wherever the focus is, whichever
// Enter it is (the main one or the keypad's) and whatever key scheme Qt follows: GNOME's, which
// XDG_CURRENT_DESKTOP=GNOME brings, makes every focused button take Enter as it takes Space.
// The keys are typed through XTEST to the focused window, as a keyboard types them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "e2e/Harness.h"
#include "res/Resource.h"

namespace {

using namespace e2e;

constexpr const char* kNoColour = "not a colour";

struct Scheme {
    const char* name;
    const char* desktop;  // XDG_CURRENT_DESKTOP
};

class EnterKeyTest : public ::testing::TestWithParam<Scheme> {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.StartWindowManager());
        program = std::make_unique<Program>(
            x, ProgramStart{.env = {{"XDG_CURRENT_DESKTOP", GetParam().desktop}}});
        ASSERT_TRUE(program->WaitForMainWindow()) << program->Stderr();
    }
    bool Iconic() const { return x.WmState(program->Window()) == "Iconic"; }
    bool Shown() const {
        return x.IsViewable(program->Window()) && x.WmState(program->Window()) == "Normal";
    }

    XServer x;
    std::unique_ptr<Program> program;
};

std::string SchemeName(const ::testing::TestParamInfo<Scheme>& info) {
    return info.param.name;
}

TEST_P(EnterKeyTest, EnterOnAFocusedColourButtonHidesAndCopiesNothing) {
    for (const char* key : {"Return", "KP_Enter"}) {
        SCOPED_TRACE(key);
        // A click gives slot 3's colour button the focus (and copies it); then Enter.
        ASSERT_TRUE(x.MoveTo(program->Window(), {5, 5}));
        ASSERT_TRUE(program->ClickControl(ColorId(3)));
        ASSERT_TRUE(WaitUntil([&] { return x.ReadClipboard() == "#0000FF"; }));
        ASSERT_TRUE(x.SetClipboard(kNoColour));
        ASSERT_TRUE(WaitUntil([&] { return x.ActiveWindow() == program->Window(); }));
        ASSERT_TRUE(x.KeysToFocus({key}));
        EXPECT_TRUE(WaitUntil([&] { return Iconic(); })) << "hidden, minimised without a tray";
        EXPECT_EQ(x.ReadClipboard(), kNoColour);
        ASSERT_TRUE(
            x.RunClient({"xdotool", "windowactivate", std::to_string(program->Window())}).Ok());
        ASSERT_TRUE(WaitUntil([&] { return Shown(); }));
    }
}

TEST_P(EnterKeyTest, EnterOnAFocusedCheckBoxOfTheSheetIsOk) {
    const std::filesystem::path desktop = x.Home().Root() / "home/Desktop";
    std::filesystem::create_directories(desktop);
    ASSERT_TRUE(program->ClickControl(IDC_SETTINGS));
    const WindowId sheet = x.WaitForWindow("^参数设置$");
    ASSERT_NE(sheet, 0u);
    ASSERT_TRUE(WaitUntil([&] { return x.ActiveWindow() == sheet; }));
    // The first box, 在桌面创建快捷方式, has the focus.
    ASSERT_TRUE(x.KeysToFocus({"Return"}));
    EXPECT_TRUE(WaitUntil([&] { return !x.WindowShown("^参数设置$"); }));
    EXPECT_FALSE(std::filesystem::exists(desktop / "tintpost.desktop"))
        << "the box was not ticked by the key";
    EXPECT_TRUE(program->Running());
}

INSTANTIATE_TEST_SUITE_P(Schemes, EnterKeyTest,
                         ::testing::Values(Scheme{"Default", ""}, Scheme{"Gnome", "GNOME"}),
                         SchemeName);

}  // namespace
