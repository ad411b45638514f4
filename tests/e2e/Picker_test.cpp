// Picking a colour from the screen with the real program: xsetroot paints the root in a known
// colour, xdotool drives the floating window, the pointer and the keys through XTEST, and what
// was picked is read from the clipboard, from a screenshot of the first slot and of the swatch.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/Harness.h"
#include "res/DialogTemplates.h"
#include "res/Resource.h"

namespace {

using namespace e2e;

const QRgb kRootColour = qRgb(0x12, 0x34, 0x56);
// Away from the main window, which opens in the middle, and from the floating window at the
// top-left corner.
const QPoint kOnTheRoot(700, 800);

std::string Arg(int n) {
    return std::to_string(n);
}
std::string Arg(WindowId w) {
    return std::to_string(w);
}

std::string Name(QRgb c) {
    return QColor(c).name().toUpper().toStdString();
}

std::map<std::string, int> ShellValues(const std::string& out) {
    std::map<std::string, int> v;
    std::stringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) v[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    }
    return v;
}

bool AllPixels(const QImage& image, QRgb c) {
    if (image.isNull()) return false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != c) return false;
        }
    }
    return true;
}

// The buttons of the ButtonPress events in xev's log, in order.
std::vector<int> PressedButtons(const std::string& log) {
    std::vector<int> buttons;
    for (std::size_t at = log.find("ButtonPress event"); at != std::string::npos;
         at = log.find("ButtonPress event", at + 1)) {
        const std::size_t b = log.find(", button ", at);
        if (b == std::string::npos) break;
        buttons.push_back(std::atoi(log.c_str() + b + 9));
    }
    return buttons;
}

class PickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.RunClient({"xsetroot", "-solid", Name(kRootColour)}).Ok());
    }

    // Written by hand, as the program reads it: "Name=decimal" lines.
    void WriteSettings(const std::string& lines) {
        const std::filesystem::path dir = x.Home().ConfigHome() / "Tintpost";
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "settings") << lines;
    }

    void StartProgram() {
        floating = 0;
        program = std::make_unique<Program>(x);
        ASSERT_TRUE(program->WaitForMainWindow()) << program->Stderr();
        ASSERT_EQ(program->Geometry().size(), MainWindowSize());
    }

    // As a key binding's pick finds the program: its window hidden (minimised, as there is no
    // tray), no colour on the clipboard, the pointer over the root.
    void StartHiddenForAKeyBinding() {
        ASSERT_TRUE(x.StartWindowManager());
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_TRUE(program->ClickControl(IDOK));  // 隐藏...
        ASSERT_TRUE(WaitUntil([&] { return !x.IsViewable(program->Window()); }));
        ASSERT_TRUE(x.SetClipboard("not a colour"));
        ASSERT_TRUE(MovePointer(kOnTheRoot));
    }

    // A later start with one argument, handed over to the running program.
    void StartAgain(const char* arg) {
        Program later(x, std::vector<std::string>{arg});
        EXPECT_EQ(later.WaitForExit(10s), 0) << arg << ": " << later.Stderr();
    }

    // The floating window is the program's other visible top-level window.
    void FindFloatingWindow() {
        floating = program->WaitForFloatingWindow();
        ASSERT_NE(floating, 0u) << "no floating window is shown";
        // Measured with the same template routine; a window of that size shows the controls
        // are where the test will click.
        ASSERT_TRUE(WaitUntil([&] { return Geometry(floating).size() == PickerWindowSize(); }))
            << "floating window size " << Geometry(floating).width() << "x"
            << Geometry(floating).height();
    }

    QRect Geometry(WindowId w) const {
        auto v = ShellValues(x.RunClient({"xdotool", "getwindowgeometry", "--shell", Arg(w)}).out);
        return {v["X"], v["Y"], v["WIDTH"], v["HEIGHT"]};
    }

    QPoint Pointer() const {
        auto v = ShellValues(x.RunClient({"xdotool", "getmouselocation", "--shell"}).out);
        return {v["X"], v["Y"]};
    }

    // Root coordinates. No --sync: see the harness's MoveTo.
    bool MovePointer(QPoint p) const {
        return x.RunClient({"xdotool", "mousemove", Arg(p.x()), Arg(p.y())}).Ok();
    }

    bool XdoTool(const std::vector<std::string>& args) const {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        return x.RunClient(argv).Ok();
    }

    bool ClickPick() const { return x.Click(floating, PickerControlRect(IDC_PICK).center()); }

    QImage Swatch() const { return x.Screenshot(floating).copy(PickerControlRect(IDC_SWATCH)); }
    QImage PickButton() const { return x.Screenshot(floating).copy(PickerControlRect(IDC_PICK)); }

    // The magnifier shows only c: the tick has read the pointer's pixel somewhere well inside an
    // area of that colour. The crosshair in the middle is left out.
    bool MagnifierShowsOnly(QRgb c) const {
        const QImage s = Swatch();
        if (s.isNull()) return false;
        const int r = s.width() - 3, b = s.height() - 3;
        for (const QPoint p : {QPoint(2, 2), QPoint(r, 2), QPoint(2, b), QPoint(r, b)}) {
            if (s.pixel(p) != c) return false;
        }
        return true;
    }

    // The readout: filled with the colour, the text drawn in the colour with the top bit of each
    // component flipped.
    bool SwatchShowsReadout(QRgb c) const {
        const QImage s = Swatch();
        const QRgb text = c ^ 0x808080u;
        const auto distance = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                   std::abs(qBlue(a) - qBlue(b));
        };
        int back = 0, ink = 0;
        for (int y = 0; y < s.height(); ++y) {
            for (int col = 0; col < s.width(); ++col) {
                const QRgb p = s.pixel(col, y);
                back += p == c;
                // The glyphs' one-pixel stems are smoothed: ink is what lies nearer the text
                // colour than the background.
                ink += distance(p, text) < distance(p, c);
            }
        }
        return back > s.width() * s.height() / 2 && ink >= 20;
    }

    QRgb Slot(int n) const {
        return ColourAt(program->Screenshot(), program->ControlRect(ColorId(n))).rgb();
    }

    // Starts picking, goes to p and waits until the tick has read the colour there.
    void PointWhilePicking(QPoint p, QRgb c) {
        ASSERT_TRUE(ClickPick());
        ASSERT_TRUE(MovePointer(p));
        ASSERT_TRUE(WaitUntil([&] { return MagnifierShowsOnly(c); }))
            << "the magnifier does not show " << Name(c) << " around " << p.x() << "," << p.y();
    }

    // The click that ends picking has been taken in: clipboard, slot 1 and readout.
    void ExpectPicked(QRgb c, QRgb slot1) {
        EXPECT_TRUE(WaitUntil([&] { return x.ReadClipboard() == Name(c); }))
            << "clipboard: " << x.ReadClipboard().value_or("(none)");
        EXPECT_TRUE(WaitUntil([&] { return Slot(1) == slot1; })) << "slot 1: " << Name(Slot(1));
        EXPECT_TRUE(WaitUntil([&] { return SwatchShowsReadout(c); }))
            << "the swatch shows no readout in " << Name(c);
    }

    XServer x;
    std::unique_ptr<Program> program;
    WindowId floating = 0;
};

TEST_F(PickerTest, PicksTheRootColourAndArrowsNudgeThePointerByOnePixel) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(program->ClickControl(IDC_PICKER_TOGGLE));
    ASSERT_NO_FATAL_FAILURE(FindFloatingWindow());
    EXPECT_EQ(Geometry(floating).topLeft(), QPoint(0, 0)) << "without a saved place";

    ASSERT_NO_FATAL_FAILURE(PointWhilePicking(kOnTheRoot, kRootColour));
    const QPoint before = Pointer();
    // The keyboard grab routes XTEST keys to the grabbing window, so no --window. The Down at
    // the end tells when the Rights have all been handled: keys are handled in order.
    ASSERT_TRUE(XdoTool({"key", "Right", "Right", "Right", "Down"}));
    EXPECT_TRUE(WaitUntil([&] { return Pointer().y() == before.y() + 1; }))
        << "the pointer did not move down";
    EXPECT_EQ(Pointer(), before + QPoint(3, 1));

    ASSERT_TRUE(XdoTool({"click", "1"}));
    ExpectPicked(kRootColour, kRootColour);
}

TEST_F(PickerTest, AClickOnAnotherProgramsWindowIsNotSeenByItAndPicksItsColour) {
    WriteSettings("SmallWindow=1\n");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(FindFloatingWindow());

    // White background left of the logo's strokes.
    const QRect logoArea(700, 100, 200, 200);
    const QPoint onWhite = logoArea.topLeft() + QPoint(20, 100);
    const QRgb white = qRgb(255, 255, 255);
    x.StartClient({"xlogo", "-geometry", "200x200+700+100"}, "xlogo");
    WindowId logo = 0;
    ASSERT_TRUE(WaitUntil([&] {
        const RunResult r = x.RunClient({"xdotool", "search", "--onlyvisible", "--class", "xlogo"});
        logo = std::strtoul(r.out.c_str(), nullptr, 10);
        return logo != 0 &&
               AllPixels(x.Screenshot().copy(QRect(onWhite - QPoint(8, 8), QSize(17, 17))), white);
    })) << "xlogo is not shown with white around the point";

    // xev logs the button presses that reach xlogo's window.
    const std::filesystem::path log = x.LogPath("xev-presses");
    x.StartClient({"sh", "-c", "exec xev -id " + Arg(logo) + " -event button > " + log.string()},
                  "xev");
    ASSERT_TRUE(WaitUntil([&] {
        // Button 2 until xev has selected the events: clicks before then reach no one.
        XdoTool({"mousemove", Arg(onWhite.x()), Arg(onWhite.y()), "click", "2"});
        return !PressedButtons(ReadFile(log)).empty();
    })) << "xev sees no clicks on xlogo";

    ASSERT_NO_FATAL_FAILURE(PointWhilePicking(onWhite, white));
    ASSERT_TRUE(XdoTool({"click", "1"}));
    // White is slot 7's default: the slots refuse it as a duplicate, the clipboard gets it.
    ExpectPicked(white, qRgb(255, 0, 0));

    // Events reach xev in order, so once this one is logged the pick's press would be too.
    ASSERT_TRUE(XdoTool({"click", "3"}));
    std::vector<int> pressed;
    ASSERT_TRUE(WaitUntil([&] {
        pressed = PressedButtons(ReadFile(log));
        return !pressed.empty() && pressed.back() == 3;
    })) << "xev did not log the last click";
    for (int b : pressed) EXPECT_NE(b, 1) << "xlogo saw the press that picked\n" << ReadFile(log);
}

// While picking, the frames and the captions are put straight onto the screen as the pointer
// moves. A window covering the whole screen and taken away again (xrefresh) leaves the floating
// window showing green until it is painted again: afterwards it shows the pointer's place and
// colour, as before, and each colour keeps its caption.
TEST_F(PickerTest, AfterAnExposeWhilePickingTheSwatchAndTheCaptionShowThePointersPlace) {
    WriteSettings("SmallWindow=1\n");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(FindFloatingWindow());
    const QPoint onWhite(720, 200);
    const QRgb white = qRgb(255, 255, 255);
    x.StartClient({"xlogo", "-geometry", "200x200+700+100"}, "xlogo");
    ASSERT_TRUE(WaitUntil([&] {
        return AllPixels(x.Screenshot().copy(QRect(onWhite - QPoint(8, 8), QSize(17, 17))), white);
    })) << "xlogo is not shown with white around the point";

    ASSERT_NO_FATAL_FAILURE(PointWhilePicking(onWhite, white));
    QImage whiteCaption;
    // The caption follows the frame.
    ASSERT_TRUE(WaitUntil([&] {
        const QImage before = PickButton();
        whiteCaption = PickButton();
        return !whiteCaption.isNull() && whiteCaption == before;
    }));
    ASSERT_TRUE(MovePointer(kOnTheRoot));
    ASSERT_TRUE(WaitUntil([&] { return MagnifierShowsOnly(kRootColour); }));
    QImage rootCaption;
    ASSERT_TRUE(WaitUntil([&] {
        rootCaption = PickButton();
        return !rootCaption.isNull() && rootCaption != whiteCaption && rootCaption == PickButton();
    })) << "the caption did not change with the colour";

    ASSERT_TRUE(x.RunClient({"xrefresh", "-solid", "green"}).Ok());
    EXPECT_TRUE(WaitUntil([&] { return MagnifierShowsOnly(kRootColour); }))
        << "the magnifier was not shown again";
    EXPECT_TRUE(WaitUntil([&] { return PickButton() == rootCaption; }))
        << "the caption was not shown again";

    ASSERT_TRUE(MovePointer(onWhite));
    EXPECT_TRUE(WaitUntil([&] {
        return MagnifierShowsOnly(white) && PickButton() == whiteCaption;
    })) << "white's caption is not the one it had";
    ASSERT_TRUE(XdoTool({"click", "1"}));
    ExpectPicked(white, qRgb(255, 0, 0));
}

TEST_F(PickerTest, WhileAnotherClientHoldsTheKeyboardPickingDoesNotStart) {
    WriteSettings("SmallWindow=1\n");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(FindFloatingWindow());
    ASSERT_TRUE(MovePointer(kOnTheRoot));
    const QImage atRest = x.Screenshot(floating);
    ASSERT_FALSE(atRest.isNull());

    const std::filesystem::path ready = x.Home().Root() / "grabbed";
    ChildProcess& grabber = x.StartClient({TINTPOST_KEYBOARD_GRABBER, ready.string()}, "grabber");
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(ready); }))
        << "the grabber did not get the keyboard";

    ASSERT_TRUE(ClickPick());
    ASSERT_TRUE(MovePointer(kOnTheRoot));
    ASSERT_TRUE(XdoTool({"click", "1"}));
    // The program handles X events in order: once it has taken in this clipboard change, it
    // has handled both clicks, and a pick made by them would lie in slot 2 now.
    const QRgb copied = qRgb(0x24, 0x68, 0xAC);
    ASSERT_TRUE(x.SetClipboard(Name(copied)));
    ASSERT_TRUE(WaitUntil([&] { return Slot(1) == copied; })) << "slot 1: " << Name(Slot(1));
    EXPECT_EQ(Name(Slot(2)), "#FF0000") << "something was picked while the grab was refused";
    EXPECT_EQ(x.ReadClipboard(), Name(copied));
    EXPECT_TRUE(x.Screenshot(floating) == atRest)
        << "the floating window changed: the pick button stayed latched or picking started";

    // Unlatched, the next click starts picking once the keyboard is free.
    grabber.Stop();
    ASSERT_TRUE(WaitUntil([&] { return KeyboardIsFree(x.Display()); }));
    ASSERT_NO_FATAL_FAILURE(PointWhilePicking(kOnTheRoot, kRootColour));
    ASSERT_TRUE(XdoTool({"click", "1"}));
    ExpectPicked(kRootColour, kRootColour);
    EXPECT_EQ(Slot(2), copied);
}

// The desktop portal's picker answers only in a Wayland session: on X11 the grab picks, even
// with a portal on the bus that would answer with another colour.
// `tintpost --pick`, as a key binding runs it: the running program picks with its window hidden,
// the floating window showing the magnifier for the pick alone; another --pick meanwhile changes
// nothing, and --show brings the window back with the colour in slot 1.
TEST_F(PickerTest, PickFromTheCommandLinePicksInTheRunningProgramWithItsWindowHidden) {
    ASSERT_NO_FATAL_FAILURE(StartHiddenForAKeyBinding());
    const auto start = [&](const char* arg) { StartAgain(arg); };
    start("--pick");
    ASSERT_TRUE(WaitUntil([&] { return !KeyboardIsFree(x.Display()); })) << "no pick started";
    // The floating window shows for the pick, as the magnifier is its swatch.
    floating = program->WaitForFloatingWindow();
    ASSERT_NE(floating, 0u) << "the magnifier is not shown";
    ASSERT_TRUE(WaitUntil([&] { return MagnifierShowsOnly(kRootColour); }));
    start("--pick");
    EXPECT_TRUE(program->Running());

    ASSERT_TRUE(XdoTool({"click", "1"}));
    EXPECT_TRUE(WaitUntil([&] { return x.ReadClipboard() == Name(kRootColour); }))
        << "clipboard: " << x.ReadClipboard().value_or("(none)");
    // One pick, one click: the second --pick started no pick of its own. The floating window
    // goes again with the pick.
    EXPECT_TRUE(WaitUntil([&] { return KeyboardIsFree(x.Display()); }));
    EXPECT_TRUE(WaitUntil([&] { return !x.IsViewable(floating); }));

    start("--show");
    ASSERT_TRUE(WaitUntil([&] { return x.IsViewable(program->Window()); }));
    EXPECT_TRUE(WaitUntil([&] { return Slot(1) == kRootColour; })) << "slot 1: " << Name(Slot(1));
}

// With no instance running, --pick starts the program as its settings say and then picks.
TEST_F(PickerTest, PickFromTheCommandLineWithNothingRunningStartsTheProgramAndPicks) {
    ASSERT_TRUE(x.SetClipboard("not a colour"));
    ASSERT_TRUE(MovePointer(kOnTheRoot));
    program = std::make_unique<Program>(x, std::vector<std::string>{"--pick"});
    ASSERT_TRUE(program->WaitForMainWindow()) << program->Stderr();
    ASSERT_TRUE(WaitUntil([&] { return !KeyboardIsFree(x.Display()); })) << "no pick started";
    ASSERT_TRUE(XdoTool({"click", "1"}));
    EXPECT_TRUE(WaitUntil([&] { return x.ReadClipboard() == Name(kRootColour); }))
        << "clipboard: " << x.ReadClipboard().value_or("(none)");
    EXPECT_TRUE(WaitUntil([&] { return Slot(1) == kRootColour; })) << "slot 1: " << Name(Slot(1));
    EXPECT_TRUE(program->Running());
}

// A pick from a key binding is ended by keys as any pick is: Escape takes nothing and hides the
// floating window again, Return takes the pixel under the pointer.
TEST_F(PickerTest, PickFromTheCommandLineEndsByEscapeWithNothingAndByReturnWithTheColour) {
    ASSERT_NO_FATAL_FAILURE(StartHiddenForAKeyBinding());
    const auto pick = [&] {
        StartAgain("--pick");
        return WaitUntil([&] { return !KeyboardIsFree(x.Display()); });
    };

    ASSERT_TRUE(pick()) << "no pick started";
    floating = program->WaitForFloatingWindow();
    ASSERT_NE(floating, 0u);
    ASSERT_TRUE(XdoTool({"key", "Escape"}));
    ASSERT_TRUE(WaitUntil([&] { return KeyboardIsFree(x.Display()); })) << "Escape kept the grab";
    EXPECT_TRUE(WaitUntil([&] { return !x.IsViewable(floating); }));
    EXPECT_EQ(x.ReadClipboard(), "not a colour");
    EXPECT_TRUE(program->Running()) << "Escape in a pick ended the program";

    ASSERT_TRUE(pick()) << "no second pick started";
    ASSERT_TRUE(XdoTool({"key", "Return"}));
    EXPECT_TRUE(WaitUntil([&] { return x.ReadClipboard() == Name(kRootColour); }))
        << "clipboard: " << x.ReadClipboard().value_or("(none)");
    EXPECT_TRUE(WaitUntil([&] { return KeyboardIsFree(x.Display()); }));

    // One colour came in, by Return; Escape's pick took none.
    StartAgain("--show");
    ASSERT_TRUE(WaitUntil([&] { return x.IsViewable(program->Window()); }));
    EXPECT_TRUE(WaitUntil([&] { return Slot(1) == kRootColour; })) << "slot 1: " << Name(Slot(1));
    EXPECT_EQ(Name(Slot(2)), "#FF0000") << "Escape took a colour";
}

TEST_F(PickerTest, UnderX11APickNeverAsksTheDesktopPortal) {
    ASSERT_TRUE(x.StartSessionBus());
    DesktopPortal portal(x);
    portal.Answer("#3C8A2E");
    WriteSettings("SmallWindow=1\n");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(FindFloatingWindow());
    ASSERT_NO_FATAL_FAILURE(PointWhilePicking(kOnTheRoot, kRootColour));
    ASSERT_TRUE(XdoTool({"click", "1"}));
    ExpectPicked(kRootColour, kRootColour);
    EXPECT_EQ(portal.PickColorCalls(), 0);
}

TEST_F(PickerTest, ThePositionSurvivesARestart) {
    WriteSettings("SmallWindow=1\nleft=300\ntop=200\n");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(FindFloatingWindow());
    EXPECT_TRUE(WaitUntil([&] { return Geometry(floating).topLeft() == QPoint(300, 200); }))
        << "opened at " << Geometry(floating).x() << "," << Geometry(floating).y();

    // No window manager: the window follows the pointer itself while the button is down.
    const QPoint grip = Geometry(floating).topLeft() + PickerControlRect(IDC_SWATCH).center();
    const QPoint delta(100, 80);
    const QPoint moved = Geometry(floating).topLeft() + delta;
    ASSERT_TRUE(MovePointer(grip));
    ASSERT_TRUE(XdoTool({"mousedown", "1"}));
    ASSERT_TRUE(MovePointer(grip + delta));
    EXPECT_TRUE(WaitUntil([&] { return Geometry(floating).topLeft() == moved; }))
        << "dragged to " << Geometry(floating).x() << "," << Geometry(floating).y();
    ASSERT_TRUE(XdoTool({"mouseup", "1"}));

    // The press on the floating window gave it the focus; the main window takes it back.
    ASSERT_TRUE(XdoTool({"windowfocus", Arg(program->Window())}));
    // The window goes away at the key press; see the clipboard tests.
    x.Key(program->Window(), "Escape");
    ASSERT_EQ(program->WaitForExit(), 0) << program->Stderr();

    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(FindFloatingWindow());
    EXPECT_TRUE(WaitUntil([&] { return Geometry(floating).topLeft() == moved; }))
        << "opened at " << Geometry(floating).x() << "," << Geometry(floating).y();
}

TEST_F(PickerTest, APickTakesThePixelUnderTheStillPointerAtTheClick) {
    WriteSettings("SmallWindow=1\n");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(FindFloatingWindow());
    ASSERT_NO_FATAL_FAILURE(PointWhilePicking(kOnTheRoot, kRootColour));

    // The root changes under the pointer, which stays where it is: no tick reads it again.
    const QRgb changed = qRgb(0x65, 0x43, 0x21);
    ASSERT_TRUE(x.RunClient({"xsetroot", "-solid", Name(changed)}).Ok());
    ASSERT_TRUE(WaitUntil([&] {
        return ColourAt(x.Screenshot(), QRect(kOnTheRoot, QSize(1, 1))).rgb() == changed;
    })) << "the root was not repainted";
    EXPECT_TRUE(MagnifierShowsOnly(kRootColour)) << "the magnifier read the still pointer again";

    ASSERT_TRUE(XdoTool({"click", "1"}));
    ExpectPicked(changed, changed);
}

TEST_F(PickerTest, TheFloatingWindowDrawsARaisedFrameAroundASunkenEdge) {
    WriteSettings("SmallWindow=1\nleft=300\ntop=200\n");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(FindFloatingWindow());
    ASSERT_TRUE(WaitUntil([&] { return Geometry(floating).topLeft() == QPoint(300, 200); }));
    ASSERT_TRUE(MovePointer(kOnTheRoot));

    // Measured on the whole screen, where the window's edge meets the root.
    const QRect w = Geometry(floating);
    // Saved for a person to look at when a check fails.
    const auto shot = [this] { return x.SaveScreenshot("frame"); };
    const QImage screen = x.Screenshot();
    const auto grey = [&screen](int px, int py) { return qGray(screen.pixel(px, py)); };
    const int mx = w.center().x(), my = w.center().y();
    const int inset = res::kPickerDialogFrame;
    for (const QPoint outside : {QPoint(w.left() - 1, my), QPoint(mx, w.top() - 1),
                                 QPoint(w.right() + 1, my), QPoint(mx, w.bottom() + 1)}) {
        EXPECT_EQ(screen.pixel(outside), kRootColour) << "screenshot " << shot();
    }
    // Raised: lit at the top and left, shaded at the bottom and right.
    EXPECT_GT(grey(w.left(), my), grey(w.right(), my)) << "screenshot " << shot();
    EXPECT_GT(grey(mx, w.top()), grey(mx, w.bottom())) << "screenshot " << shot();
    // Sunken inside it: shaded at the top and left.
    EXPECT_LT(grey(w.left() + inset, my), grey(w.right() - inset, my)) << "screenshot " << shot();
    EXPECT_LT(grey(mx, w.top() + inset), grey(mx, w.bottom() - inset)) << "screenshot " << shot();
}

TEST_F(PickerTest, ASavedPlaceOffTheScreenIsBroughtBackOntoIt) {
    const int right = 1280 - PickerWindowSize().width();
    const struct {
        const char* place;
        QPoint opened;
    } cases[] = {
        {"left=300\ntop=-5000\n", {300, 0}},
        {"left=1270\ntop=100\n", {right, 100}},  // all but a sliver off the right edge
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        WriteSettings(std::string("SmallWindow=1\n") + c.place);
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_NO_FATAL_FAILURE(FindFloatingWindow());
        EXPECT_TRUE(WaitUntil([&] { return Geometry(floating).topLeft() == c.opened; }))
            << "opened at " << Geometry(floating).x() << "," << Geometry(floating).y();
        x.Key(program->Window(), "Escape");
        ASSERT_EQ(program->WaitForExit(), 0) << program->Stderr();
    }
}

TEST_F(PickerTest, TheWindowManagersCloseLeavesTheFloatingWindowShown) {
    ASSERT_TRUE(x.StartWindowManager());
    WriteSettings("SmallWindow=1\n");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(FindFloatingWindow());

    // Alt+F4 closes the window that has the focus.
    ASSERT_TRUE(XdoTool({"windowactivate", "--sync", Arg(floating)}));
    ASSERT_TRUE(XdoTool({"key", "alt+F4"}));
    // The program handles X events in order: once it has taken in this clipboard change, it has
    // handled the window manager's close request as well.
    const QRgb copied = qRgb(0x24, 0x68, 0xAC);
    ASSERT_TRUE(x.SetClipboard(Name(copied)));
    ASSERT_TRUE(WaitUntil([&] { return Slot(1) == copied; })) << "slot 1: " << Name(Slot(1));
    EXPECT_TRUE(x.RunClient({"xdotool", "search", "--onlyvisible", "--class", "tintpost"})
                    .out.find(Arg(floating)) != std::string::npos)
        << "the floating window went away; screenshot " << x.SaveScreenshot("closed");

    // The picker toggle is still latched: its click hides the window.
    ASSERT_TRUE(program->ClickControl(IDC_PICKER_TOGGLE));
    EXPECT_TRUE(WaitUntil([&] {
        return x.RunClient({"xdotool", "search", "--onlyvisible", "--class", "tintpost"})
                   .out.find(Arg(floating)) == std::string::npos;
    })) << "the toggle did not hide the floating window";

    // The same close of the main window ends the program: the request does reach it.
    ASSERT_TRUE(XdoTool({"windowactivate", "--sync", Arg(program->Window())}));
    ASSERT_TRUE(XdoTool({"key", "alt+F4"}));
    EXPECT_TRUE(program->WaitForExit().has_value()) << "the main window's close did not end it";
}

}  // namespace

namespace {

// A signal from the session ends the program as Escape does even while a loop of its own runs
// inside the main one: the colour dialog's or the floating window's copy menu's. The floating
// window's place is saved on the way out.
TEST_F(PickerTest, EndSignalsEndItWhileTheColourDialogOrTheCopyMenuIsOpen) {
    enum class Opened { ColourDialog, CopyMenu };
    struct Case {
        Opened opened;
        int signal;
        QPoint place;  // where the floating window is moved first
    };
    const Case cases[] = {
        {Opened::ColourDialog, SIGTERM, {300, 200}},
        {Opened::CopyMenu, SIGTERM, {420, 310}},
        {Opened::CopyMenu, SIGHUP, {150, 640}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.opened == Opened::ColourDialog ? "colour dialog, " : "menu, ") +
                     strsignal(c.signal));
        WriteSettings("SmallWindow=1\n");
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_NO_FATAL_FAILURE(FindFloatingWindow());
        // No window manager: the window is moved as a window manager would, by the server.
        ASSERT_TRUE(XdoTool({"windowmove", Arg(floating), Arg(c.place.x()), Arg(c.place.y())}));
        ASSERT_TRUE(WaitUntil([&] { return Geometry(floating).topLeft() == c.place; }));

        const std::size_t before = x.ShownWindows("tintpost").size();
        if (c.opened == Opened::ColourDialog) {
            const QPoint p = program->ControlRect(ColorId(1)).center();
            ASSERT_TRUE(XdoTool({"mousemove", "--window", Arg(program->Window()), Arg(p.x()),
                                 Arg(p.y()), "click", "--repeat", "2", "--delay", "80", "1"}));
        } else {
            ASSERT_TRUE(x.Click(floating, PickerControlRect(IDC_SWATCH).center(), 3));
        }
        ASSERT_TRUE(WaitUntil([&] { return x.ShownWindows("tintpost").size() > before; }, 10s))
            << "nothing opened";

        ASSERT_EQ(kill(program->Pid(), c.signal), 0);
        // Far more than it takes; the bound only keeps a broken build from hanging the test.
        EXPECT_EQ(program->WaitForExit(10s), 0) << program->Stderr();
        std::ifstream in(x.Home().ConfigHome() / "Tintpost" / "settings");
        std::stringstream saved;
        saved << in.rdbuf();
        EXPECT_NE(saved.str().find("left=" + Arg(c.place.x()) + "\ntop=" + Arg(c.place.y())),
                  std::string::npos)
            << saved.str();
        program.reset();
    }
}

}  // namespace
