// The clipboard exchange of the real program, seen from outside: xclip puts and reads the
// CLIPBOARD selection, xdotool clicks and presses keys, and the slots are read from screenshots
// of their colour buttons.
#include <gtest/gtest.h>
#include <signal.h>

#include <QBuffer>
#include <QColor>
#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "e2e/Harness.h"
#include "res/Resource.h"

namespace {

using namespace e2e;

using Slots = std::array<QRgb, 8>;

QRgb Rgb(const char* text) {
    return QColor(QString::fromLatin1(text)).rgb();
}

Slots DefaultSlots() {
    return {Rgb("#FF0000"), Rgb("#00FF00"), Rgb("#0000FF"), Rgb("#808000"),
            Rgb("#800080"), Rgb("#008080"), Rgb("#FFFFFF"), Rgb("#000000")};
}

// What the slots hold after a new value is taken in while nothing is locked.
Slots Pushed(Slots held, QRgb value) {
    for (std::size_t i = held.size() - 1; i > 0; --i) held[i] = held[i - 1];
    held[0] = value;
    return held;
}

std::string Describe(const Slots& held) {
    std::string s;
    for (QRgb c : held) s += QColor(c).name().toStdString() + " ";
    return s;
}

class ClipboardTest : public ::testing::Test {
protected:
    void StartProgram() {
        program = std::make_unique<Program>(x);
        ASSERT_TRUE(program->WaitForMainWindow()) << program->Stderr();
        // The test measures the template with its own copy of the font routine; a window of
        // exactly the computed size shows that both sides see the same font and DPI.
        ASSERT_EQ(program->Geometry().size(), MainWindowSize());
        ExpectSlots(DefaultSlots());
    }

    Slots ShownSlots() const {
        const QImage shot = program->Screenshot();
        Slots held{};
        for (int n = 1; n <= 8; ++n) {
            held[static_cast<std::size_t>(n - 1)] =
                ColourAt(shot, program->ControlRect(ColorId(n))).rgb();
        }
        return held;
    }

    void ExpectSlots(const Slots& expected) const {
        Slots shown{};
        EXPECT_TRUE(WaitUntil([&] {
            shown = ShownSlots();
            return shown == expected;
        })) << "shown:    "
            << Describe(shown) << "\nexpected: " << Describe(expected);
    }

    QImage Area(int id) const { return program->Screenshot().copy(program->ControlRect(id)); }

    XServer x;
    std::unique_ptr<Program> program;
};

TEST_F(ClipboardTest, TakesInOnlyColoursCopiedAfterStart) {
    ASSERT_TRUE(x.SetClipboard("#123456"));
    ASSERT_NO_FATAL_FAILURE(StartProgram());

    // The colour that was there before start must not come in late either: the first later
    // change goes on top of the untouched defaults.
    ASSERT_TRUE(x.SetClipboard("ABCDEF"));
    ExpectSlots(Pushed(DefaultSlots(), qRgb(171, 205, 239)));
}

TEST_F(ClipboardTest, ClickingAColourButtonCopiesItsSlot) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(x.SetClipboard("ABCDEF"));
    const Slots held = Pushed(DefaultSlots(), qRgb(171, 205, 239));
    ExpectSlots(held);
    const QImage statusBefore = Area(IDC_STATUS);

    ASSERT_TRUE(program->ClickControl(ColorId(1)));
    EXPECT_TRUE(WaitUntil([&] { return x.ReadClipboard() == "#ABCDEF"; }));
    EXPECT_TRUE(WaitUntil([&] { return Area(IDC_STATUS) != statusBefore; }))
        << "the status area still shows what it showed before the copy";
    // The copy comes back as a clipboard change and is refused as a duplicate.
    ExpectSlots(held);
}

// A copy back and the next outside value, in turn and without a pause: each value is shown, and
// each copy reaches the clipboard.
TEST_F(ClipboardTest, CopiesBackAndOutsideChangesInTurnAllLand) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    Slots held = DefaultSlots();
    for (const char* value : {"#112233", "#445566", "#778899"}) {
        ASSERT_TRUE(x.SetClipboard(value));
        held = Pushed(held, Rgb(value));
        ExpectSlots(held);
        // From another place each time: two clicks at one place this quickly are a double click,
        // which opens the colour dialog.
        const QRect button = program->ControlRect(ColorId(1));
        ASSERT_TRUE(x.MoveTo(program->Window(), button.topLeft() + QPoint(1, 1)));
        ASSERT_TRUE(program->ClickControl(ColorId(1)));
        EXPECT_TRUE(WaitUntil([&] { return x.ReadClipboard() == value; }))
            << "clipboard: " << x.ReadClipboard().value_or("(none)");
    }
}

TEST_F(ClipboardTest, LowerCaseValueKeepsItsCaseWhenCopiedFromASlotNotCurrent) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const QImage selectBefore = Area(SelectId(3));
    ASSERT_TRUE(program->ClickControl(SelectId(3)));
    ASSERT_TRUE(WaitUntil([&] { return Area(SelectId(3)) != selectBefore; }))
        << "slot 3 was not drawn selected";

    ASSERT_TRUE(x.SetClipboard("abcdef"));
    ExpectSlots(Pushed(DefaultSlots(), qRgb(171, 205, 239)));
    ASSERT_TRUE(program->ClickControl(ColorId(1)));
    EXPECT_TRUE(WaitUntil([&] { return x.ReadClipboard() == "#abcdef"; }))
        << "clipboard: " << x.ReadClipboard().value_or("(none)");
}

TEST_F(ClipboardTest, NonColourContentChangesNoSlot) {
    QByteArray png;
    {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    std::string huge;
    huge.reserve(10 << 20);
    while (huge.size() < (10u << 20)) huge += "ABCDEF";

    struct Case {
        const char* what;
        std::string bytes;
        std::string mime;
    };
    const Case cases[] = {
        {"a colour with a space inside", "#123 ABC\n", ""},
        {"an image only", png.toStdString(), "image/png"},
        {"10 MB of text", huge, ""},
        {"six bytes that are not UTF-8", "\xff\xfe\xfd\xfc\xfb\xfa", ""},
        {"an empty text", "", ""},
    };
    // Each case is followed by a colour that is taken in; since changes are handled in order,
    // the slots then show whether the case itself got in.
    const char* const takenAfter[] = {"#13579B", "#2468AC", "#ABCDEF", "#FEDCBA", "#0A0B0C"};

    ASSERT_NO_FATAL_FAILURE(StartProgram());
    Slots held = DefaultSlots();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        ASSERT_TRUE(x.SetClipboard(cases[i].bytes, cases[i].mime));
        ASSERT_TRUE(x.SetClipboard(takenAfter[i]));
        held = Pushed(held, Rgb(takenAfter[i]));
        ExpectSlots(held);
    }

    // An owner that dies leaves an empty clipboard behind, which is noticed and read too.
    ChildProcess& owner =
        x.StartClient({"xclip", "-selection", "clipboard", "-quiet"}, "dying-owner", true);
    ASSERT_TRUE(owner.WriteStdinAndClose("not a colour"));
    ASSERT_TRUE(WaitUntil([&] { return x.ReadClipboard() == "not a colour"; }));
    owner.Stop();
    ASSERT_TRUE(WaitUntil([&] { return x.ClipboardOwner() == 0; }));
    ASSERT_TRUE(x.SetClipboard("#0D0E0F"));
    ExpectSlots(Pushed(held, qRgb(13, 14, 15)));
    EXPECT_TRUE(program->Running());
}

// What a terminal's line copy, `echo` or a triple-clicked line in an editor hands over.
TEST_F(ClipboardTest, ACopiedLineLandsWithoutItsLineBreakAndSpaces) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    Slots held = DefaultSlots();
    // printf '#abcdef\n' | xclip -selection clipboard, and the like.
    for (const char* line : {"#abcdef\n", "#13579B\r\n", "  2468ac \t\n"}) {
        SCOPED_TRACE(line);
        ASSERT_TRUE(x.SetClipboard(line));
        std::string trimmed(line);
        trimmed.erase(0, trimmed.find_first_not_of(" \t\r\n"));
        trimmed.erase(trimmed.find_last_not_of(" \t\r\n") + 1);
        if (trimmed[0] != '#') trimmed.insert(0, "#");
        held = Pushed(held, Rgb(trimmed.c_str()));
        ExpectSlots(held);
    }
    // Slot 1 is the current one, whose text the editor has written in upper case.
    ASSERT_TRUE(program->ClickControl(ColorId(1)));
    EXPECT_TRUE(WaitUntil([&] { return x.ReadClipboard() == "#2468AC"; }))
        << "clipboard: " << x.ReadClipboard().value_or("(none)");
}

// A right click on a colour button offers the slot in each copy form; each item puts its text on
// the clipboard, says so in the status area and leaves the slots as they were. The colour of
// slot 3 has a hue of 359.5 degrees, which the hsl() form rounds round to 0.
TEST_F(ClipboardTest, ARightClickOnAColourButtonCopiesItsSlotInEachForm) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    Slots held = DefaultSlots();
    for (const char* value : {"#780001", "#ABCDEF", "#123456"}) {
        ASSERT_TRUE(x.SetClipboard(value));
        held = Pushed(held, Rgb(value));
    }
    ExpectSlots(held);

    const char* const forms[] = {"#780001", "780001", "rgb(120, 0, 1)", "hsl(0, 100%, 24%)"};
    for (std::size_t i = 0; i < std::size(forms); ++i) {
        SCOPED_TRACE(forms[i]);
        ASSERT_TRUE(x.SetClipboard("not a colour"));
        const QImage statusBefore = Area(IDC_STATUS);
        ASSERT_TRUE(x.Click(program->Window(), program->ControlRect(ColorId(3)).center(), 3));
        std::vector<WindowId> menus;
        ASSERT_TRUE(WaitUntil([&] { return !(menus = x.MenuWindows()).empty(); })) << "no menu";
        const QRect menu = x.WindowGeometry(menus.front());
        if (i == 0) {
            const std::string shot = x.SaveScreenshot("copy-as-menu");
            std::printf("copy-as menu: %s\n", shot.c_str());
        }
        // Four items of one height fill the menu but for a thin frame.
        const int row = static_cast<int>(i);
        ASSERT_TRUE(x.Click(menus.front(), {menu.width() / 2, menu.height() * (2 * row + 1) / 8}));
        EXPECT_TRUE(WaitUntil([&] { return x.ReadClipboard() == forms[i]; }))
            << "clipboard: " << x.ReadClipboard().value_or("(none)");
        EXPECT_TRUE(WaitUntil([&] { return Area(IDC_STATUS) != statusBefore; }))
            << "the status area still shows what it showed before the copy";
        ExpectSlots(held);
    }
}

// Keeping the slots from one run to the next, as the options page's box "退出后保留色值，下次启动时
// 恢复" sets it (the sheet itself is driven in the gui tier).
class KeptSlotsTest : public ClipboardTest {
protected:
    void Configure(bool keep) {
        std::filesystem::create_directories(x.Home().ConfigHome() / "Tintpost");
        std::ofstream(x.Home().ConfigHome() / "Tintpost" / "settings")
            << "Minimize=0\nKeepSlots=" << (keep ? 1 : 0) << "\n";
    }
    std::filesystem::path StateFile() const { return x.Home().StateHome() / "Tintpost" / "slots"; }
    void PutStateFile(const std::string& content) const {
        std::filesystem::create_directories(StateFile().parent_path());
        std::ofstream(StateFile(), std::ios::binary) << content;
    }
    void Exit() {
        ASSERT_TRUE(program->ClickControl(IDC_EXIT));
        EXPECT_EQ(program->WaitForExit(), 0) << program->Stderr();
        program.reset();
    }
    // The lock and select buttons as drawn, with the pointer away from them.
    std::vector<QImage> LockAndSelectButtons() const {
        x.RunClient({"xdotool", "mousemove", "0", "0"});
        std::vector<QImage> shown;
        const QImage shot = program->Screenshot();
        for (int n = 1; n <= 8; ++n) {
            shown.push_back(shot.copy(program->ControlRect(LockId(n))));
            shown.push_back(shot.copy(program->ControlRect(SelectId(n))));
        }
        return shown;
    }
};

TEST_F(KeptSlotsTest, WithTheBoxTickedANewStartHasTheSlotsLocksAndCurrentSlotOfTheLast) {
    Configure(true);
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    Slots held = DefaultSlots();
    for (const char* value : {"#111111", "#222222", "#333333"}) {
        ASSERT_TRUE(x.SetClipboard(value));
        held = Pushed(held, Rgb(value));
    }
    ExpectSlots(held);
    const std::vector<QImage> before = LockAndSelectButtons();
    ASSERT_TRUE(program->ClickControl(LockId(2)));
    ASSERT_TRUE(program->ClickControl(SelectId(3)));
    std::vector<QImage> buttons;
    ASSERT_TRUE(WaitUntil([&] { return (buttons = LockAndSelectButtons()) != before; }));
    ASSERT_NO_FATAL_FAILURE(Exit());
    const std::string written = ReadFile(StateFile());
    EXPECT_NE(written.find("current=3\n"), std::string::npos) << written;
    EXPECT_NE(written.find("2=#222222 locked\n"), std::string::npos) << written;

    program = std::make_unique<Program>(x);
    ASSERT_TRUE(program->WaitForMainWindow()) << program->Stderr();
    ExpectSlots(held);
    EXPECT_TRUE(WaitUntil([&] { return LockAndSelectButtons() == buttons; }))
        << "the locks or the current slot are drawn otherwise than at the end of the last run";
    // Slot 2 is still locked: a new colour passes it by.
    ASSERT_TRUE(x.SetClipboard("#444444"));
    ExpectSlots({Rgb("#444444"), Rgb("#222222"), Rgb("#333333"), Rgb("#111111"), Rgb("#FF0000"),
                 Rgb("#00FF00"), Rgb("#0000FF"), Rgb("#808000")});
    // Written at the change, before any end: SIGKILL loses nothing of it.
    EXPECT_TRUE(
        WaitUntil([&] { return ReadFile(StateFile()).find("1=#444444\n") != std::string::npos; }));
    kill(program->Pid(), SIGKILL);
    program->WaitForExit();
    program = std::make_unique<Program>(x);
    ASSERT_TRUE(program->WaitForMainWindow()) << program->Stderr();
    ExpectSlots({Rgb("#444444"), Rgb("#222222"), Rgb("#333333"), Rgb("#111111"), Rgb("#FF0000"),
                 Rgb("#00FF00"), Rgb("#0000FF"), Rgb("#808000")});
}

TEST_F(KeptSlotsTest, WithTheBoxClearedOrABrokenFileTheDefaultsComeAndTheFileStaysAsItWas) {
    const std::string kept =
        "Tintpost slots 1\ncurrent=2\n1=#111111 locked\n2=#222222\n3=#333333\n4=#444444\n"
        "5=#555555\n6=#666666\n7=#777777\n8=#888888\n";
    const struct {
        const char* what;
        bool keep;
        std::string file;
    } cases[] = {
        {"box cleared", false, kept},
        {"broken file", true, "Tintpost slots 1\ncurrent=2\n1=#111111 locked\n2=#2222"},
        {"foreign file", true,
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0",
                     10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Configure(c.keep);
        PutStateFile(c.file);
        ASSERT_NO_FATAL_FAILURE(StartProgram());  // the defaults
        ASSERT_NO_FATAL_FAILURE(Exit());
        EXPECT_EQ(ReadFile(StateFile()), c.file);
    }
}

// An owner that serves one request and exits (command-line tools, paste-once modes) leaves the
// clipboard to nobody right after handing its text over: the value it handed over is taken in.
TEST_F(ClipboardTest, AValueFromAnOwnerThatServesOnceAndExitsLands) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    Slots held = DefaultSlots();
    for (const char* value : {"1E1122", "3C1122", "5A1122", "781122", "961122", "B41122"}) {
        SCOPED_TRACE(value);
        ChildProcess& owner = x.StartClient(
            {"xclip", "-quiet", "-selection", "clipboard", "-loops", "1"}, "once-owner", true);
        ASSERT_TRUE(owner.WriteStdinAndClose(value));
        held = Pushed(held, Rgb((std::string("#") + value).c_str()));
        ExpectSlots(held);
        EXPECT_TRUE(owner.Wait(10s).has_value());  // it served us, and only us
    }
}

TEST_F(ClipboardTest, EscapeEndsTheProgramWithStatusZero) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // The window goes away at the key press, so xdotool's key release finds no window and
    // reports a failure; what counts is how the process ends.
    x.Key(program->Window(), "Escape");
    EXPECT_EQ(program->WaitForExit(), 0) << program->Stderr();
}

TEST_F(ClipboardTest, TheSessionsEndSignalsEndItLikeEscape) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_EQ(kill(program->Pid(), sig), 0);
        EXPECT_EQ(program->WaitForExit(), 0) << program->Stderr();
        program.reset();
    }
}

TEST_F(ClipboardTest, WithoutADisplayItExitsAtOnceWithAMessage) {
    struct Case {
        const char* label;
        std::optional<std::string> display;  // nothing: not set
        std::string named;                   // what the message must name
    };
    // The server has one screen; a connection to a screen it lacks is accepted all the same.
    // The servers of the tests take the lowest free numbers; far above them, one has no socket.
    int unused = 900;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(unused))) ++unused;
    const std::string nobody = ":" + std::to_string(unused);
    const Case cases[] = {
        {"no DISPLAY", std::nullopt, "DISPLAY"},
        {"no server there", nobody, nobody},
        {"a screen the server lacks", x.Display() + ".5", x.Display() + ".5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Env env = x.ClientEnv();
        env.erase("DISPLAY");
        if (c.display) env["DISPLAY"] = *c.display;
        env["QT_QPA_PLATFORM"] = "xcb";
        const RunResult r = RunCommand({TINTPOST_BIN}, env);
        ASSERT_TRUE(r.status.has_value()) << "still running after the timeout";
        EXPECT_EQ(*r.status, 1) << r.err;
        EXPECT_EQ(r.err.rfind("tintpost: ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    }
}

// Started under nohup, the program keeps the hangup ignored, and still ends on SIGTERM.
TEST_F(ClipboardTest, AHangupIgnoredAtStartStaysIgnored) {
    program = std::make_unique<Program>(x, ProgramStart{.launcher = {"nohup"}});
    ASSERT_TRUE(program->WaitForMainWindow()) << program->Stderr();
    ASSERT_EQ(kill(program->Pid(), SIGHUP), 0);
    // Whatever a hangup would do, it does at the next turn of the event loop; a second is ample.
    EXPECT_FALSE(program->WaitForExit(1s).has_value()) << "ended by the hangup";
    ASSERT_EQ(kill(program->Pid(), SIGTERM), 0);
    EXPECT_EQ(program->WaitForExit(), 0) << program->Stderr();
}

}  // namespace
