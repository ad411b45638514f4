// The program driven from the keyboard alone, as a keyboard-only user drives it: keys typed
// through XTEST to the focused window under openbox, and keys sent to one window with
// `xdotool key --window`, as on-screen keyboards and automation send them. What happened is
// read from outside: the clipboard, screenshots, the windows shown and the program's exit.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dialogkit/DialogTemplate.h"
#include "e2e/Harness.h"
#include "res/DialogTemplates.h"
#include "res/Resource.h"

namespace {

using namespace e2e;

std::string Arg(long n) {
    return std::to_string(n);
}

std::string Name(QRgb c) {
    return QColor(c).name().toUpper().toStdString();
}

// The main window's tab stops in the order Tab walks them: the template's.
std::vector<const ControlTemplate*> TabStops(const DialogTemplate& t) {
    std::vector<const ControlTemplate*> stops;
    for (const ControlTemplate& c : t.controls) {
        if (c.tabStop) stops.push_back(&c);
    }
    return stops;
}

bool IsField(const ControlTemplate& c) {
    return c.kind == ControlKind::Edit || c.kind == ControlKind::NumberEdit;
}

// The picture with the text fields painted over: their text cursor blinks.
QImage WithoutFields(QImage image, const std::vector<QRect>& fields) {
    for (const QRect& r : fields) {
        for (int y = r.top(); y <= r.bottom() && y < image.height(); ++y) {
            for (int col = r.left(); col <= r.right() && col < image.width(); ++col)
                image.setPixel(col, y, 0);
        }
    }
    return image;
}

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(x.StartWindowManager()); }

    void WriteSettings(const std::string& lines) {
        const std::filesystem::path dir = x.Home().ConfigHome() / "Tintpost";
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "settings") << lines;
    }

    void StartProgram(ProgramStart start = {}) {
        program = std::make_unique<Program>(x, std::move(start));
        ASSERT_TRUE(program->WaitForMainWindow()) << program->Stderr();
        ASSERT_TRUE(WaitUntil([&] { return x.ActiveWindow() == program->Window(); }))
            << "the main window is not active";
    }

    QPoint Pointer() const {
        std::stringstream out(x.RunClient({"xdotool", "getmouselocation", "--shell"}).out);
        QPoint p;
        std::string line;
        while (std::getline(out, line)) {
            if (line.rfind("X=", 0) == 0) p.setX(std::atoi(line.c_str() + 2));
            if (line.rfind("Y=", 0) == 0) p.setY(std::atoi(line.c_str() + 2));
        }
        return p;
    }

    bool Keys(const std::vector<std::string>& keys) const { return x.KeysToFocus(keys); }

    // A key sent to the window itself. Where the window goes at the press, xdotool dies with
    // BadWindow and leaves the key held in the server; it is released, so the next key is clean.
    void SendKey(WindowId window, const std::string& key) const {
        if (!x.Key(window, key)) x.RunClient({"xdotool", "keyup", key});
    }

    QRgb Slot(int n) const {
        return ColourAt(program->Screenshot(), program->ControlRect(ColorId(n))).rgb();
    }

    XServer x;
    std::unique_ptr<Program> program;
};

// A checkerboard of two colours on the root, one pixel a square: the colour at (x, y) is the
// first where x + y is even. A pick one pixel off takes the other colour.
const QRgb kEven = qRgb(0x20, 0x40, 0x60), kOdd = qRgb(0xC0, 0x80, 0x10);

bool PaintCheckerboard(const XServer& x) {
    const std::filesystem::path bitmap = x.Home().Root() / "checker.xbm";
    std::ofstream(bitmap) << "#define checker_width 2\n#define checker_height 2\n"
                             "static char checker_bits[] = {\n   0x01, 0x02};\n";
    return x
        .RunClient({"xsetroot", "-bitmap", bitmap.string(), "-fg", Name(kEven), "-bg", Name(kOdd)})
        .Ok();
}

// Space on 取色器 shows the floating window, Alt+Tab goes there and Space on 取色 starts the
// pick; the arrows aim and Return takes the exact pixel. A second pick ended by Escape changes
// nothing, and the keyboard is another client's again.
TEST_F(KeyboardTest, APickStartedFromTheKeyboardEndsByKeys) {
    ASSERT_TRUE(PaintCheckerboard(x));
    const QPoint start(700, 700);
    ASSERT_TRUE(x.RunClient({"xdotool", "mousemove", Arg(start.x()), Arg(start.y())}).Ok());
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(x.SetClipboard("before"));

    // 取色器 is the last tab stop; the focus starts on the first colour button, after lock 1.
    ASSERT_TRUE(Keys({"shift+Tab", "shift+Tab", "space"}));
    const WindowId floating = program->WaitForFloatingWindow();
    ASSERT_NE(floating, 0u) << "the floating window is not shown";
    ASSERT_TRUE(WaitUntil([&] {
        if (x.ActiveWindow() == floating) return true;
        Keys({"alt+Tab"});
        return WaitUntil([&] { return x.ActiveWindow() == floating; }, 1s);
    })) << "Alt+Tab does not reach the floating window";

    ASSERT_TRUE(Keys({"space"}));
    ASSERT_TRUE(WaitUntil([&] { return !KeyboardIsFree(x.Display()); })) << "no pick started";
    // Keys are handled in order: once the pointer has come down, the Rights have been handled.
    ASSERT_TRUE(Keys({"Right", "Right", "Right", "Down", "Down"}));
    ASSERT_TRUE(WaitUntil([&] { return Pointer() == start + QPoint(3, 2); }))
        << "the pointer is at " << Pointer().x() << "," << Pointer().y();
    ASSERT_TRUE(Keys({"Left"}));
    ASSERT_TRUE(WaitUntil([&] { return Pointer() == start + QPoint(2, 2); }));
    ASSERT_TRUE(Keys({"Return"}));
    EXPECT_TRUE(WaitUntil([&] { return x.ReadClipboard() == Name(kEven); }))
        << "clipboard: " << x.ReadClipboard().value_or("(none)");
    EXPECT_TRUE(WaitUntil([&] { return KeyboardIsFree(x.Display()); })) << "the grab stayed";
    ASSERT_TRUE(WaitUntil([&] { return Slot(1) == kEven; })) << "slot 1: " << Name(Slot(1));

    // The same through Space and the keypad's Enter, one pixel to the right: the other colour.
    for (const char* key : {"space", "KP_Enter"}) {
        SCOPED_TRACE(key);
        const QRgb expected = key[0] == 's' ? kOdd : kEven;
        ASSERT_TRUE(Keys({"space"}));
        ASSERT_TRUE(WaitUntil([&] { return !KeyboardIsFree(x.Display()); }));
        const QPoint from = Pointer();
        ASSERT_TRUE(Keys({"Right"}));
        ASSERT_TRUE(WaitUntil([&] { return Pointer() == from + QPoint(1, 0); }));
        ASSERT_TRUE(Keys({key}));
        EXPECT_TRUE(WaitUntil([&] { return x.ReadClipboard() == Name(expected); }))
            << "clipboard: " << x.ReadClipboard().value_or("(none)");
        EXPECT_TRUE(WaitUntil([&] { return KeyboardIsFree(x.Display()); }));
    }

    // Escape: the pick ends with nothing taken and the window as it was before it.
    const QImage main = program->Screenshot();
    const QImage window = x.Screenshot(floating);
    const std::string clipboard = x.ReadClipboard().value_or("");
    ASSERT_TRUE(Keys({"space"}));
    ASSERT_TRUE(WaitUntil([&] { return !KeyboardIsFree(x.Display()); }));
    const QPoint from = Pointer();
    ASSERT_TRUE(Keys({"Right"}));
    ASSERT_TRUE(WaitUntil([&] { return Pointer() == from + QPoint(1, 0); }));
    ASSERT_TRUE(WaitUntil([&] { return x.Screenshot(floating) != window; }))
        << "the floating window shows nothing of the pick";
    ASSERT_TRUE(Keys({"Escape"}));
    EXPECT_TRUE(WaitUntil([&] { return KeyboardIsFree(x.Display()); })) << "the grab stayed";
    EXPECT_TRUE(WaitUntil([&] { return x.Screenshot(floating) == window; }))
        << "the floating window did not go back; " << x.SaveScreenshot("after-escape");
    EXPECT_EQ(x.ReadClipboard().value_or(""), clipboard);
    EXPECT_TRUE(program->Screenshot() == main) << "the main window changed";
    EXPECT_TRUE(program->Running());

    // A key now reaches another program's window.
    x.StartClient({"xlogo", "-geometry", "200x200+900+100"}, "xlogo");
    WindowId logo = 0;
    ASSERT_TRUE(WaitUntil([&] {
        const RunResult r = x.RunClient({"xdotool", "search", "--onlyvisible", "--class", "xlogo"});
        logo = std::strtoul(r.out.c_str(), nullptr, 10);
        return logo != 0;
    }));
    const std::filesystem::path log = x.LogPath("xev-keys");
    x.StartClient(
        {"sh", "-c", "exec xev -id " + Arg(long(logo)) + " -event keyboard > " + log.string()},
        "xev");
    ASSERT_TRUE(x.RunClient({"xdotool", "windowactivate", "--sync", Arg(long(logo))}).Ok());
    EXPECT_TRUE(WaitUntil([&] {
        Keys({"a"});
        return ReadFile(log).find("KeyPress event") != std::string::npos;
    })) << "no key reaches another client";
}

// At start the focus is on the first colour button: Space copies slot 1 rather than lock it.
TEST_F(KeyboardTest, TheFirstFocusIsTheFirstColourButton) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(x.SetClipboard("before"));
    ASSERT_TRUE(Keys({"space"}));
    EXPECT_TRUE(WaitUntil([&] { return x.ReadClipboard() == "#FF0000"; }))
        << "clipboard: " << x.ReadClipboard().value_or("(none)");
    // Shift+Tab reaches lock 1, which stays a tab stop: Space there locks it, and a copy made
    // then leaves slot 1 as it is.
    ASSERT_TRUE(Keys({"shift+Tab", "space"}));
    const QRgb copied = qRgb(0x24, 0x68, 0xAC);
    ASSERT_TRUE(x.SetClipboard(Name(copied)));
    ASSERT_TRUE(WaitUntil([&] { return Slot(2) == copied; })) << "slot 2: " << Name(Slot(2));
    EXPECT_EQ(Slot(1), qRgb(255, 0, 0)) << "lock 1 did not take the Space";
}

// Focus from the keyboard shows at every tab stop as the control's hot look: each Tab changes
// the picture, on the control that takes the focus itself unless it shows a field's selection
// or is the current slot's lamp, which the pointer doesn't light either. A click gives the
// focus and shows nothing new: once the pointer has gone, the button looks as it did at start.
TEST_F(KeyboardTest, EveryTabStopShowsTheFocusAndAClickShowsNothingNew) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(x.RunClient({"xdotool", "mousemove", "1270", "790"}).Ok());
    const std::vector<const ControlTemplate*> stops = TabStops(res::MainDialogTemplate());
    std::vector<QRect> fields;
    for (const ControlTemplate* c : stops) {
        if (IsField(*c)) fields.push_back(ControlRect(c->id));
    }
    const auto shot = [&] { return WithoutFields(program->Screenshot(), fields); };
    const QImage atStart = shot();
    ASSERT_FALSE(atStart.isNull());

    // The focus starts on colour button 1; Tab walks every stop and comes back to it.
    std::size_t at = 0;
    while (stops[at]->id != ColorId(1)) ++at;
    QImage last = atStart, lastWhole = program->Screenshot();
    for (std::size_t n = 0; n < stops.size(); ++n) {
        const ControlTemplate& from = *stops[at];
        at = (at + 1) % stops.size();
        const ControlTemplate& to = *stops[at];
        SCOPED_TRACE("Tab from control " + std::to_string(from.id) + " to " +
                     std::to_string(to.id));
        ASSERT_TRUE(Keys({"Tab"}));
        const QRect r = ControlRect(to.id);
        const bool ownLook = !IsField(to) && to.id != SelectId(1);
        if (IsField(from) && IsField(to)) {
            // The selection moves from one field to the next.
            EXPECT_TRUE(
                WaitUntil([&] { return program->Screenshot().copy(r) != lastWhole.copy(r); }, 3s))
                << x.SaveScreenshot("stop-" + std::to_string(n));
        } else {
            EXPECT_TRUE(WaitUntil([&] { return shot() != last; }, 3s))
                << "nothing changed; " << x.SaveScreenshot("stop-" + std::to_string(n));
        }
        if (ownLook) {
            EXPECT_TRUE(WaitUntil([&] { return shot().copy(r) != last.copy(r); }, 3s))
                << "the control shows no focus; " << x.SaveScreenshot("own-" + std::to_string(n));
        }
        // Settled: two pictures alike.
        ASSERT_TRUE(WaitUntil([&] {
            last = shot();
            return last == shot();
        }));
        lastWhole = program->Screenshot();
    }

    // A click on colour button 3 gives it the focus; with the pointer gone again, it looks as it
    // did at start, and Tab's look has left the button that had it.
    const QRect three = ControlRect(ColorId(3));
    ASSERT_TRUE(program->ClickControl(ColorId(3)));
    ASSERT_TRUE(x.RunClient({"xdotool", "mousemove", "1270", "790"}).Ok());
    EXPECT_TRUE(WaitUntil([&] { return shot().copy(three) == atStart.copy(three); }))
        << x.SaveScreenshot("after-click");
    const QRect one = ControlRect(ColorId(1));
    EXPECT_TRUE(WaitUntil([&] { return shot().copy(one) == atStart.copy(one); }))
        << x.SaveScreenshot("after-click-one");

    // An arrow moves the focus on from there, and it shows: lock 4 is the next stop.
    const QRect lock4 = ControlRect(LockId(4));
    ASSERT_TRUE(Keys({"Right"}));
    EXPECT_TRUE(WaitUntil([&] { return shot().copy(lock4) != atStart.copy(lock4); }, 3s))
        << x.SaveScreenshot("arrow");
}

// In the About box, Tab shows the focus on the links and on Close, which shows nothing as the box
// opens with the focus on it.
TEST_F(KeyboardTest, TheAboutBoxsStopsShowTheFocusFromTheKeyboard) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(x.RunClient({"xdotool", "mousemove", "1270", "790"}).Ok());
    ASSERT_TRUE(program->ClickControl(IDC_ABOUT));
    const WindowId about = x.WaitForWindow("^关于");
    ASSERT_NE(about, 0u);
    ASSERT_TRUE(WaitUntil([&] { return x.ActiveWindow() == about; }));
    ASSERT_TRUE(x.RunClient({"xdotool", "mousemove", "1270", "790"}).Ok());
    const QRect close = AboutControlRect(IDOK);
    QImage last;
    ASSERT_TRUE(WaitUntil([&] {
        last = x.Screenshot(about);
        return !last.isNull() && last == x.Screenshot(about);
    }));
    const QImage atOpen = last;
    for (int id : {IDC_LINK_MAIL, IDC_LINK_HOME, int(IDOK)}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(Keys({"Tab"}));
        const QRect r = AboutControlRect(id);
        EXPECT_TRUE(WaitUntil([&] { return x.Screenshot(about).copy(r) != last.copy(r); }, 3s))
            << x.SaveScreenshot("about-" + std::to_string(id));
        ASSERT_TRUE(WaitUntil([&] {
            last = x.Screenshot(about);
            return last == x.Screenshot(about);
        }));
    }
    EXPECT_NE(last.copy(close), atOpen.copy(close)) << "Close shows no focus from Tab";
    ASSERT_TRUE(Keys({"Escape"}));
    EXPECT_TRUE(WaitUntil([&] { return !x.WindowShown("^关于"); }));
}

// A menu opened from the keyboard starts with its first enabled item active, so Return at once
// chooses it: About in the main window's menu (after its separator), 显示主窗口 in the copy
// menu of the floating window. Opened by a click, no item is active and Return chooses nothing.
TEST_F(KeyboardTest, AMenuOpenedFromTheKeyboardStartsOnItsFirstItem) {
    WriteSettings("SmallWindow=1\nMinimize=1\n");
    ASSERT_NO_FATAL_FAILURE(program = std::make_unique<Program>(x));
    ASSERT_TRUE(program->WaitForMainWindow(15s, false)) << program->Stderr();
    const WindowId floating = program->WaitForFloatingWindow();
    ASSERT_NE(floating, 0u);
    ASSERT_TRUE(WaitUntil([&] { return x.WmState(program->Window()) == "Iconic"; }))
        << "without a tray the first start minimises";
    const auto menuUp = [&] {
        return WaitUntil([&] { return !x.MenuWindows().empty() && !KeyboardIsFree(x.Display()); });
    };
    const auto menuGone = [&] { return WaitUntil([&] { return x.MenuWindows().empty(); }); };

    // The copy menu, by a click on the swatch and then by Shift+F10 on 取色.
    ASSERT_TRUE(x.Click(floating, PickerControlRect(IDC_SWATCH).center(), 3));
    ASSERT_TRUE(menuUp());
    // With no item active, Return leaves the menu open; Escape closes it.
    ASSERT_TRUE(Keys({"Return", "Escape"}));
    ASSERT_TRUE(menuGone());
    ASSERT_TRUE(x.RunClient({"xdotool", "windowactivate", "--sync", Arg(long(floating))}).Ok());
    ASSERT_TRUE(WaitUntil([&] { return x.ActiveWindow() == floating; }));
    EXPECT_EQ(x.WmState(program->Window()), "Iconic") << "Return chose an item of a clicked menu";
    ASSERT_TRUE(Keys({"shift+F10"}));
    ASSERT_TRUE(menuUp());
    ASSERT_TRUE(Keys({"Return"}));
    EXPECT_TRUE(WaitUntil([&] { return x.WmState(program->Window()) == "Normal"; }))
        << "Return did not choose 显示主窗口";

    // The main window's menu, by a click on the free strip left of 关于 and by Shift+F10.
    ASSERT_TRUE(WaitUntil([&] { return x.ActiveWindow() == program->Window(); }));
    const QRect aboutButton = program->ControlRect(IDC_ABOUT);
    ASSERT_TRUE(x.Click(program->Window(), {aboutButton.left() - 5, aboutButton.center().y()}, 3));
    ASSERT_TRUE(menuUp());
    ASSERT_TRUE(Keys({"Return", "Escape"}));
    ASSERT_TRUE(menuGone());
    // Colour button 1 has the focus: Shift+F10 there opens its own menu, whose first item copies
    // the slot's text as a click does.
    ASSERT_TRUE(x.SetClipboard("nothing of ours"));
    ASSERT_TRUE(Keys({"shift+F10"}));
    ASSERT_TRUE(menuUp());
    ASSERT_TRUE(Keys({"Return"}));
    EXPECT_TRUE(WaitUntil([&] { return x.ReadClipboard() == "#FF0000"; }))
        << "Return did not choose the colour button's first form";
    ASSERT_TRUE(menuGone());
    // Lock 1, before it in the Tab chain, has no menu of its own: the window's menu opens.
    ASSERT_TRUE(Keys({"shift+Tab", "shift+F10"}));
    ASSERT_TRUE(menuUp());
    EXPECT_FALSE(x.WindowShown("^关于")) << "Return chose an item of a clicked menu";
    ASSERT_TRUE(Keys({"Return"}));
    EXPECT_TRUE(x.WaitForWindow("^关于") != 0u) << "Return did not choose About";
}

// With the accessibility bus on, as for every screen-reader user, and a tray: after Enter has
// hidden the window into the tray and a second start has brought it back, the first Escape typed
// ends the program, every time.
TEST_F(KeyboardTest, TheFirstEscapeAfterAHideAndASecondStartEndsTheProgram) {
    ASSERT_TRUE(x.StartTrayHost());
    ASSERT_TRUE(x.StartAccessibilityBus());
    const ProgramStart start{.env = {{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}}};
    constexpr int kRuns = 10;
    int ended = 0;
    for (int run = 1; run <= kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        ASSERT_NO_FATAL_FAILURE(StartProgram(start));
        ASSERT_TRUE(Keys({"Return"}));
        ASSERT_TRUE(WaitUntil([&] { return !x.IsViewable(program->Window()); }))
            << "Enter did not hide the window";
        {
            Program second(x, start);
            ASSERT_EQ(second.WaitForExit(10s), 0) << second.Stderr();
        }
        ASSERT_TRUE(WaitUntil([&] {
            return x.IsViewable(program->Window()) && x.ActiveWindow() == program->Window();
        })) << "the second start did not bring the window back";
        ASSERT_TRUE(Keys({"Escape"}));
        if (program->WaitForExit(5s) == 0) {
            ++ended;
        } else {
            ADD_FAILURE() << "the first Escape did not end the program";
        }
        program.reset();
    }
    EXPECT_EQ(ended, kRuns);
}

// Keys sent to the floating window while the main window is active act on the floating window
// alone: Escape and Return there neither end the program nor hide the main window, and Space
// reaches its pick button.
TEST_F(KeyboardTest, KeysSentToTheFloatingWindowReachOnlyIt) {
    WriteSettings("SmallWindow=1\n");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const WindowId floating = program->WaitForFloatingWindow();
    ASSERT_NE(floating, 0u);
    // Active once, the floating window has its pick button focused, as a user leaves it.
    for (const WindowId w : {floating, program->Window()}) {
        ASSERT_TRUE(x.RunClient({"xdotool", "windowactivate", "--sync", Arg(long(w))}).Ok());
        ASSERT_TRUE(WaitUntil([&] { return x.ActiveWindow() == w; }));
    }

    for (const char* key : {"Escape", "Return", "KP_Enter"}) SendKey(floating, key);
    // Keys are handled in order: once Space has started a pick, the others have been handled.
    SendKey(floating, "space");
    EXPECT_TRUE(WaitUntil([&] { return !KeyboardIsFree(x.Display()); }))
        << "Space sent to the floating window started no pick";
    EXPECT_TRUE(program->Running()) << "a key sent to the floating window ended the program";
    EXPECT_TRUE(x.IsViewable(program->Window())) << "the main window was hidden";
    EXPECT_TRUE(x.IsViewable(floating));
    ASSERT_TRUE(Keys({"Escape"}));
    EXPECT_TRUE(WaitUntil([&] { return KeyboardIsFree(x.Display()); }));

    // Sent to the main window they still act there: Escape ends the program.
    SendKey(program->Window(), "Escape");
    EXPECT_TRUE(program->WaitForExit().has_value());
}

}  // namespace
