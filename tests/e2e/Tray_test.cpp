// The tray icon in the real program: an XEmbed tray host (trayer) holds the icon, and without any
// tray the window is minimised instead of lost. Screenshots find the icon, xdotool clicks it and
// works its menu, `xclip -o` tells what it copied.
#include <gtest/gtest.h>

#include <QColor>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "e2e/Harness.h"
#include "res/Resource.h"

namespace {

using namespace e2e;

constexpr const char* kNoColour = "not a colour";

std::string ReadSettings(const XServer& x) {
    std::ifstream in(x.Home().ConfigHome() / "Tintpost" / "settings");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class TrayTest : public ::testing::Test {
protected:
    void Start(bool windowManager = true, bool shownAtStart = true) {
        if (windowManager) {
            ASSERT_TRUE(x.StartWindowManager());
        }
        ASSERT_TRUE(x.StartTrayHost());
        program = std::make_unique<Program>(x, ProgramStart{.firstStart = !shownAtStart});
        ASSERT_TRUE(program->WaitForMainWindow(15s, shownAtStart)) << program->Stderr();
    }

    bool Hidden() const { return !x.IsViewable(program->Window()); }
    bool Shown() const { return x.IsViewable(program->Window()); }

    // The icon, once the host holds it.
    WindowId WaitForIcon() const {
        WindowId icon = 0;
        WaitUntil([&] { return (icon = x.TrayIconWindow()) != 0; }, 10s);
        return icon;
    }

    bool ClickIcon(WindowId icon, int button, int clicks = 1) const {
        // The pointer comes from elsewhere, as a user's does.
        const QRect r = x.WindowGeometry(icon);
        return x.RunClient({"xdotool", "mousemove", std::to_string(r.left() - 30),
                            std::to_string(r.top() - 30)})
                   .Ok() &&
               x.RunClient({"xdotool", "mousemove", std::to_string(r.center().x()),
                            std::to_string(r.center().y()), "click", "--repeat",
                            std::to_string(clicks), "--delay", "80", std::to_string(button)})
                   .Ok();
    }

    // Right click: the tray menu maps, and keys go to it.
    bool OpenTrayMenu(WindowId icon) const {
        return ClickIcon(icon, 3) && WaitUntil([&] { return !x.MenuWindows().empty(); });
    }
    bool Keys(const std::vector<std::string>& keysyms) const {
        std::vector<std::string> argv{"xdotool", "key", "--delay", "60"};
        argv.insert(argv.end(), keysyms.begin(), keysyms.end());
        return x.RunClient(argv).Ok();
    }

    XServer x;
    std::unique_ptr<Program> program;
};

TEST_F(TrayTest, HideAndEnterPutTheWindowIntoTheTrayAndADoubleClickBringsItBack) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(program->ClickControl(IDOK));
    ASSERT_TRUE(WaitUntil([&] { return Hidden(); }));
    const WindowId icon = WaitForIcon();
    ASSERT_NE(icon, 0u);

    // The icon's three colour bands are on the screen where the host holds it.
    const QRect r = x.WindowGeometry(icon);
    const QImage shot = x.Screenshot().copy(r);
    ASSERT_FALSE(shot.isNull());
    for (const QColor band :
         {QColor(0xe6, 0x28, 0x28), QColor(0x28, 0xb4, 0x3c), QColor(0x28, 0x5a, 0xe6)}) {
        bool found = false;
        for (int y = 0; y < shot.height() && !found; ++y) {
            for (int xx = 0; xx < shot.width() && !found; ++xx) {
                const QColor c = shot.pixelColor(xx, y);
                found = std::abs(c.red() - band.red()) + std::abs(c.green() - band.green()) +
                            std::abs(c.blue() - band.blue()) <
                        60;
            }
        }
        EXPECT_TRUE(found) << band.name().toStdString();
    }

    ASSERT_TRUE(ClickIcon(icon, 1, 2));
    ASSERT_TRUE(WaitUntil([&] { return Shown(); }));
    ASSERT_TRUE(ClickIcon(icon, 1, 2));  // a shown window stays shown
    WaitUntil([&] { return Hidden(); }, 1s);
    EXPECT_TRUE(Shown());

    // Enter in a field hides as the Hide button does.
    ASSERT_TRUE(program->ClickControl(IDC_HEX));
    ASSERT_TRUE(x.Key(program->Window(), "Return"));
    EXPECT_TRUE(WaitUntil([&] { return Hidden(); }));
    EXPECT_EQ(x.TrayIconWindow(), icon) << "one icon, made once";
}

TEST_F(TrayTest, TrayMenuCopiesASlot) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(program->ClickControl(IDOK));
    const WindowId icon = WaitForIcon();
    ASSERT_NE(icon, 0u);
    ASSERT_TRUE(x.SetClipboard(kNoColour));

    // 复制色值(&C), then down to slot 3 (#0000FF by default).
    ASSERT_TRUE(OpenTrayMenu(icon));
    ASSERT_TRUE(Keys({"c"}));
    ASSERT_TRUE(WaitUntil([&] { return x.MenuWindows().size() >= 2; })) << "the copy submenu";
    ASSERT_TRUE(Keys({"Down", "Down", "Return"}));
    std::optional<std::string> text;
    EXPECT_TRUE(WaitUntil([&] {
        text = x.ReadClipboard();
        return text && *text != kNoColour;
    }));
    EXPECT_EQ(text.value_or(""), "#0000FF");
    EXPECT_TRUE(Hidden()) << "copying from the tray leaves the window in it";
}

TEST_F(TrayTest, TrayMenuExitEndsTheProgram) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(program->ClickControl(IDOK));
    const WindowId icon = WaitForIcon();
    ASSERT_NE(icon, 0u);
    ASSERT_TRUE(OpenTrayMenu(icon));
    ASSERT_TRUE(Keys({"x"}));  // 退出(&X)
    EXPECT_EQ(program->WaitForExit(10s), 0);
}

// Hiding and showing never moves the window: put somewhere by the user, it comes back exactly
// there, whichever way it is shown again.
TEST_F(TrayTest, TheWindowComesBackWhereItWasLeft) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const QRect placed = program->Geometry();
    ASSERT_TRUE(x.RunClient({"xdotool", "windowmove", "--sync", std::to_string(program->Window()),
                             std::to_string(placed.x() + 173), std::to_string(placed.y() - 61)})
                    .Ok());
    QRect before;
    ASSERT_TRUE(
        WaitUntil([&] { return (before = program->Geometry()).topLeft() != placed.topLeft(); }));

    ASSERT_TRUE(program->ClickControl(IDOK));
    const WindowId icon = WaitForIcon();
    ASSERT_NE(icon, 0u);
    const struct {
        const char* how;
        std::function<bool()> show;
    } ways[] = {
        {"a double click on the icon", [&] { return ClickIcon(icon, 1, 2); }},
        {"显示主屏 in the tray menu", [&] { return OpenTrayMenu(icon) && Keys({"m"}); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        ASSERT_TRUE(WaitUntil([&] { return Hidden(); }));
        ASSERT_TRUE(way.show());
        ASSERT_TRUE(WaitUntil([&] { return Shown(); }));
        QRect after;
        EXPECT_TRUE(WaitUntil(
            [&] {
                after = program->Geometry();
                return std::abs(after.x() - before.x()) <= 1 &&
                       std::abs(after.y() - before.y()) <= 1;
            },
            2s))
            << "at " << after.x() << "," << after.y() << ", left at " << before.x() << ","
            << before.y();
        ASSERT_TRUE(program->ClickControl(IDOK));
    }
}

// A minimise from outside the program (here xdotool's, as a window manager's shortcut or a
// task-list click asks it) hides the window into the tray, as the Hide button does.
TEST_F(TrayTest, AMinimiseFromOutsideHidesIntoTheTray) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(x.RunClient({"xdotool", "windowminimize", std::to_string(program->Window())}).Ok());
    const WindowId icon = WaitForIcon();
    ASSERT_NE(icon, 0u) << "the first hide makes the icon";
    EXPECT_TRUE(WaitUntil([&] { return Hidden() && x.WmState(program->Window()).empty(); }))
        << "withdrawn, off the task list";
    ASSERT_TRUE(ClickIcon(icon, 1, 2));
    EXPECT_TRUE(WaitUntil([&] { return Shown() && x.WmState(program->Window()) == "Normal"; }));
}

// No window manager here, so the main window's own map is seen on the root window.
TEST_F(TrayTest, FirstStartShowsTheWindowThenHidesItIntoTheTray) {
    MapRecorder maps(x);
    ASSERT_NO_FATAL_FAILURE(Start(false, false));
    ASSERT_NE(WaitForIcon(), 0u);
    EXPECT_TRUE(WaitUntil([&] { return Hidden(); }));
    EXPECT_TRUE(maps.SawMapped(program->Window())) << "shown before it hides";
    EXPECT_NE(ReadSettings(x).find("Minimize=1"), std::string::npos) << ReadSettings(x);
}

TEST_F(TrayTest, TheIconComesBackWithTheTrayHost) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(program->ClickControl(IDOK));
    ASSERT_NE(WaitForIcon(), 0u);

    x.StopTrayHost();
    EXPECT_TRUE(WaitUntil([&] { return x.WmState(program->Window()) == "Iconic"; }))
        << "without its tray the hidden window is minimised, within reach";
    ASSERT_TRUE(x.StartTrayHost());
    const WindowId icon = WaitForIcon();
    ASSERT_NE(icon, 0u);
    ASSERT_TRUE(ClickIcon(icon, 1, 2));
    EXPECT_TRUE(WaitUntil([&] { return Shown() && x.WmState(program->Window()) == "Normal"; }));
}

// openbox and no tray host at all.
class NoTrayTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(x.StartWindowManager()); }
    bool Iconic() const {
        return x.WmState(program->Window()) == "Iconic" && x.NetWmHidden(program->Window()) &&
               !x.IsViewable(program->Window());
    }

    XServer x;
    std::unique_ptr<Program> program;
};

TEST_F(NoTrayTest, HidingMinimisesAndActivatingBringsTheWindowBack) {
    program = std::make_unique<Program>(x);
    ASSERT_TRUE(program->WaitForMainWindow()) << program->Stderr();
    ASSERT_TRUE(program->ClickControl(IDOK));
    EXPECT_TRUE(WaitUntil([&] { return Iconic(); }));

    ASSERT_TRUE(x.RunClient({"xdotool", "windowactivate", std::to_string(program->Window())}).Ok());
    EXPECT_TRUE(WaitUntil([&] {
        return x.WmState(program->Window()) == "Normal" && x.IsViewable(program->Window());
    }));
    // And again: the window still knows it was brought back. The pointer comes from elsewhere,
    // as a user's would, so that the button sees it enter. On a busy machine the window manager
    // may still be handing the window back when the first click comes, and the click is lost
    // on the way as it would be for a user, who clicks again; so may the test, a few times.
    bool hidden = false;
    for (int attempt = 0; attempt < 3 && !hidden; ++attempt) {
        ASSERT_TRUE(x.MoveTo(program->Window(), {5, 5}));
        ASSERT_TRUE(program->ClickControl(IDOK));
        hidden = WaitUntil([&] { return Iconic(); }, 3s);
    }
    EXPECT_TRUE(hidden);
}

// The main window is the application's own: typed normal, transient for no window, and one the
// window manager may minimise, as window managers that minimise nothing else require; a minimise
// from outside then leaves it minimised.
TEST_F(NoTrayTest, TheMainWindowIsANormalWindowThatMayBeMinimised) {
    program = std::make_unique<Program>(x);
    ASSERT_TRUE(program->WaitForMainWindow()) << program->Stderr();
    const std::string id = std::to_string(program->Window());
    const std::string props = x.RunClient({"xprop", "-id", id, "_NET_WM_WINDOW_TYPE",
                                           "WM_TRANSIENT_FOR", "_MOTIF_WM_HINTS"})
                                  .out;
    EXPECT_NE(props.find("_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_NORMAL\n"),
              std::string::npos)
        << props;
    EXPECT_NE(props.find("WM_TRANSIENT_FOR:  not found."), std::string::npos) << props;
    // flags, functions, decorations, ...: MWM_HINTS_FUNCTIONS set and MWM_FUNC_MINIMIZE in them.
    unsigned flags = 0, functions = 0;
    const auto motif = props.find("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = ");
    ASSERT_NE(motif, std::string::npos) << props;
    std::sscanf(props.c_str() + motif, "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = %x, %x", &flags,
                &functions);
    EXPECT_TRUE((flags & 1u) && (functions & 8u)) << props;

    ASSERT_TRUE(x.RunClient({"xdotool", "windowminimize", id}).Ok());
    EXPECT_TRUE(WaitUntil([&] { return Iconic(); }));
}

TEST_F(NoTrayTest, FirstStartMinimises) {
    program = std::make_unique<Program>(x, ProgramStart{.firstStart = true});
    ASSERT_TRUE(program->WaitForMainWindow(15s, false)) << program->Stderr();
    EXPECT_TRUE(WaitUntil([&] { return Iconic(); }));
    EXPECT_NE(ReadSettings(x).find("Minimize=1"), std::string::npos);
}

}  // namespace
