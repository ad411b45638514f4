// The program in a Wayland session: a real compositor (sway, headless; for the clipboard KWin
// too) with XWayland, native Wayland clients on its clipboard (wl-copy, wl-paste, an owner of the
// test's own) and holding the focus (wev), and picking through the desktop portal's real frontend
// in front of a screenshot back-end of the test's own. The program's windows are read and clicked
// through XWayland.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/Harness.h"
#include "res/Resource.h"

namespace {

using namespace e2e;

std::string Name(QRgb c) {
    return QColor(c).name().toUpper().toStdString();
}

const QRgb kRed = qRgb(255, 0, 0);  // slot 1's default, slot 2's once a colour came in

// The program as a Wayland session starts it, with a Qt platform asked for that it must not
// take: on Wayland it would have no X11 services. Its Wayland log tells when it takes a change
// for the bridge's copy.
std::unique_ptr<Program> StartInSession(XServer& x, const WaylandSession& wayland) {
    const std::filesystem::path dir = x.Home().ConfigHome() / "Tintpost";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "settings") << "SmallWindow=1\n";
    return std::make_unique<Program>(
        x, ProgramStart{.env = {{"WAYLAND_DISPLAY", wayland.WaylandSocket()},
                                {"XDG_SESSION_TYPE", "wayland"},
                                {"QT_QPA_PLATFORM", "wayland"},
                                {"QT_LOGGING_RULES", "tintpost.wayland.info=true"}}});
}

QRgb SlotOf(const Program& program, int n) {
    return ColourAt(program.Screenshot(), program.ControlRect(ColorId(n))).rgb();
}

class WaylandTest : public ::testing::Test {
protected:
    void StartProgram() {
        program = StartInSession(x, wayland);
        ASSERT_TRUE(program->WaitForMainWindow()) << program->Stderr();
        floating = program->WaitForFloatingWindow();
        ASSERT_NE(floating, 0u) << "no floating window is shown";
    }

    QRgb Slot(int n) const { return SlotOf(*program, n); }
    QImage Swatch() const { return x.Screenshot(floating).copy(PickerControlRect(IDC_SWATCH)); }
    // The pick button is drawn sunken while latched, shaded at the left; raised (hovered) or
    // flat otherwise, whatever the pointer and the window's activation make of it.
    bool PickLatched() const {
        const QImage w = x.Screenshot(floating);
        const QRect b = PickerControlRect(IDC_PICK);
        const int y = b.center().y();
        return w.valid(b.right(), y) && qGray(w.pixel(b.left(), y)) < qGray(w.pixel(b.right(), y));
    }
    bool ClickPick() const { return x.Click(floating, PickerControlRect(IDC_PICK).center()); }

    WaylandSession wayland;
    XServer x{wayland.XDisplay()};
    std::unique_ptr<Program> program;
    WindowId floating = 0;
};

TEST_F(WaylandTest, AColourCopiedByAWaylandClientLandsInSlotOneAndACopiedSlotReachesIt) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const QRgb copied = qRgb(0x12, 0xab, 0x56);
    ASSERT_TRUE(wayland.Copy("#12ab56"));
    EXPECT_TRUE(WaitUntil([&] { return Slot(1) == copied; })) << "slot 1: " << Name(Slot(1));
    EXPECT_EQ(Slot(2), kRed);

    ASSERT_TRUE(program->ClickControl(ColorId(2)));
    EXPECT_TRUE(WaitUntil([&] { return wayland.Paste() == "#FF0000"; }))
        << "wl-paste: " << wayland.Paste().value_or("(nothing)");
}

// echo '#abcdef' | wl-copy hands over the line break, as a native terminal's copy does.
TEST_F(WaylandTest, AColourCopiedWithItsLineBreakByAWaylandClientLands) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const struct {
        const char* line;
        QRgb colour;
    } copies[] = {{"#abcdef\n", qRgb(0xab, 0xcd, 0xef)}, {"#1A2B3C\r\n", qRgb(0x1a, 0x2b, 0x3c)}};
    for (const auto& c : copies) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(wayland.Copy(c.line));
        EXPECT_TRUE(WaitUntil([&] { return Slot(1) == c.colour; })) << "slot 1: " << Name(Slot(1));
    }
    EXPECT_EQ(Name(Slot(2)), "#ABCDEF");
    EXPECT_EQ(Slot(3), kRed);
}

TEST_F(WaylandTest, APickThroughThePortalTakesItsColourAndACancelChangesNothing) {
    ASSERT_TRUE(x.StartSessionBus());
    DesktopPortal portal(x);
    const QRgb picked = qRgb(0x3c, 0x8a, 0x2e);
    portal.Answer(Name(picked));
    ASSERT_NO_FATAL_FAILURE(StartProgram());

    ASSERT_TRUE(ClickPick());
    ASSERT_TRUE(WaitUntil([&] { return portal.PickColorCalls() == 1; }))
        << "the portal was not asked\n"
        << program->Stderr();
    // So that the desktop can place its picker over the floating window.
    std::stringstream xid;
    xid << "x11:" << std::hex << floating;
    EXPECT_EQ(portal.LastParentWindow(), xid.str());
    EXPECT_TRUE(WaitUntil([&] { return Slot(1) == picked; })) << "slot 1: " << Name(Slot(1));
    EXPECT_EQ(Slot(2), kRed);
    EXPECT_TRUE(WaitUntil([&] { return wayland.Paste() == Name(picked); }))
        << "wl-paste: " << wayland.Paste().value_or("(nothing)");
    EXPECT_EQ(x.ReadClipboard(), Name(picked));

    // The readout shows, the pick button is up again: that is the window a cancel returns to.
    ASSERT_TRUE(WaitUntil([&] { return !PickLatched(); })) << "the pick button stayed latched";
    const QImage readout = Swatch();
    portal.Answer("cancel");
    ASSERT_TRUE(ClickPick());
    ASSERT_TRUE(WaitUntil([&] { return portal.PickColorCalls() == 2; }));
    EXPECT_TRUE(WaitUntil([&] { return !PickLatched(); })) << "the pick button stayed latched";
    EXPECT_TRUE(Swatch() == readout) << "the swatch changed";
    EXPECT_EQ(Slot(1), picked);
    EXPECT_EQ(Slot(2), kRed);
    EXPECT_EQ(wayland.Paste(), Name(picked));
}

// `tintpost --pick` in a Wayland session asks the portal's picker, as the pick button does.
TEST_F(WaylandTest, APickFromTheCommandLineAsksThePortal) {
    ASSERT_TRUE(x.StartSessionBus());
    DesktopPortal portal(x);
    const QRgb picked = qRgb(0x5a, 0x1b, 0x7c);
    portal.Answer(Name(picked));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    Program later(x, ProgramStart{.args = {"--pick"},
                                  .env = {{"WAYLAND_DISPLAY", wayland.WaylandSocket()},
                                          {"XDG_SESSION_TYPE", "wayland"}}});
    EXPECT_EQ(later.WaitForExit(10s), 0) << later.Stderr();
    ASSERT_TRUE(WaitUntil([&] { return portal.PickColorCalls() == 1; }))
        << "the portal was not asked\n"
        << program->Stderr();
    EXPECT_TRUE(WaitUntil([&] { return Slot(1) == picked; })) << "slot 1: " << Name(Slot(1));
    EXPECT_TRUE(WaitUntil([&] { return wayland.Paste() == Name(picked); }))
        << "wl-paste: " << wayland.Paste().value_or("(nothing)");
}

TEST_F(WaylandTest, WithNoPortalOnTheBusPickingRefusesAndTheStatusAreaSaysWhy) {
    ASSERT_TRUE(x.StartSessionBus());
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const auto status = [&] { return program->Screenshot().copy(ControlRect(IDC_STATUS)); };
    const QImage hint = Swatch();
    const QImage statusBefore = status();

    ASSERT_TRUE(ClickPick());
    EXPECT_TRUE(WaitUntil([&] { return status() != statusBefore; }))
        << "the status area did not change";
    EXPECT_TRUE(WaitUntil([&] { return !PickLatched(); })) << "the pick button stayed latched";
    EXPECT_TRUE(Swatch() == hint) << "the swatch changed";
    EXPECT_EQ(Slot(1), kRed);
}

// What a start would choose, printed without any display.
TEST(WaylandDiagnose, TheSessionChoosesTheClipboardAndPickingBackEnds) {
    const struct {
        Env env;
        const char* clipboard;
        const char* picking;
    } cases[] = {
        {{}, "clipboard: X11 selections\n", "picking: X11 pointer and keyboard grab\n"},
        {{{"WAYLAND_DISPLAY", "wayland-0"}},
         "clipboard: X11 selections through XWayland's clipboard bridge: no Wayland compositor "
         "answers on WAYLAND_DISPLAY\n",
         "picking: desktop portal (org.freedesktop.portal.Screenshot.PickColor)\n"},
        {{{"XDG_SESSION_TYPE", "wayland"}, {"QT_QPA_PLATFORM", "wayland"}},
         "clipboard: X11 selections through XWayland's clipboard bridge: no Wayland compositor "
         "answers on WAYLAND_DISPLAY\n",
         "picking: desktop portal (org.freedesktop.portal.Screenshot.PickColor)\n"},
    };
    for (const auto& c : cases) {
        // A display's name only: nothing connects to it.
        Env env{{"PATH", "/usr/bin:/bin"}, {"DISPLAY", ":99"}};
        env.insert(c.env.begin(), c.env.end());
        const RunResult r = RunCommand({TINTPOST_BIN, "--diagnose"}, env);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find(c.clipboard), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.picking), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("QT_LOGGING_RULES"), std::string::npos) << "how to turn logging on";
    }
}

// With no display to run on (a Wayland session without XWayland, a console), --diagnose says
// that a start would end at once, in a start's own words, and names no back-end it would use.
TEST(WaylandDiagnose, WithoutADisplayItSaysWhyAStartEndsInAStartsWords) {
    const Env sessions[] = {
        {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_SESSION_TYPE", "wayland"}},
        {},
    };
    for (const Env& session : sessions) {
        Env env{{"PATH", "/usr/bin:/bin"}, {"XDG_RUNTIME_DIR", MakeTempDir("diagnose").string()}};
        env.insert(session.begin(), session.end());
        const RunResult start = RunCommand({TINTPOST_BIN}, env);
        EXPECT_EQ(start.status, 1);
        const std::string tail = "tintpost: ";
        const size_t at = start.err.rfind(tail);
        ASSERT_NE(at, std::string::npos) << start.err;
        std::string why = start.err.substr(at + tail.size());
        while (!why.empty() && (why.back() == '\n' || why.back() == '.')) why.pop_back();
        EXPECT_NE(why.find("DISPLAY is not set"), std::string::npos) << why;

        const RunResult r = RunCommand({TINTPOST_BIN, "--diagnose"}, env);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find("start: Tintpost can't start here: " + why + "\n"), std::string::npos)
            << r.out;
        EXPECT_EQ(r.out.find("through XWayland"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("picking:"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("clipboard:"), std::string::npos) << r.out;
        std::filesystem::remove_all(env["XDG_RUNTIME_DIR"]);
    }
}

// ---------------------------------------------------------------------------------------------
// The clipboard under each compositor whose bridge hands the Wayland clipboard to X11 only while
// an X11 window has the focus; a native window (wev's) holds the focus unless a test moves it.

// The bound on the longest round trip catches a freeze: a read on the GUI thread would wait for
// an owner that never closes for ever. How far below it the window stays is the figure printed.
constexpr auto kLongestRoundTrip = 2000ms;

// How many lines of a log hold the text.
int Lines(const std::string& log, const std::string& text) {
    std::stringstream lines(log);
    int n = 0;
    for (std::string line; std::getline(lines, line);) n += line.find(text) != std::string::npos;
    return n;
}

class WaylandClipboardTest : public ::testing::TestWithParam<Compositor> {
protected:
    void SetUp() override {
        if (!WaylandSession::Installed(GetParam()))
            GTEST_SKIP() << CompositorName(GetParam()) << " is not installed";
        wayland = std::make_unique<WaylandSession>(GetParam());
        x = std::make_unique<XServer>(wayland->XDisplay());
    }
    // The holder comes after the program's last window: a compositor focuses each new one.
    void StartWithNativeFocus() {
        program = StartInSession(*x, *wayland);
        ASSERT_TRUE(program->WaitForMainWindow()) << program->Stderr();
        ASSERT_NE(program->WaitForFloatingWindow(), 0u) << "no floating window is shown";
        ASSERT_TRUE(wayland->StartFocusHolder()) << "the native window did not get the focus";
    }
    QRgb Slot(int n) const { return SlotOf(*program, n); }
    bool Slot1Becomes(const std::string& text) const {
        const QRgb colour = QColor(QString::fromStdString(text)).rgb();
        return WaitUntil([&] { return Slot(1) == colour; }, 10s);
    }
    int BridgeCopies() const { return Lines(program->Stderr(), "the bridge's copy"); }

    std::unique_ptr<WaylandSession> wayland;
    std::unique_ptr<XServer> x;
    std::unique_ptr<Program> program;
};

// The window hides into the tray (a StatusNotifierItem host of the test's own), and a slot is
// copied from the tray's menu.
TEST_P(WaylandClipboardTest, CopiesLandInOrderAndACopyFromTheTrayReachesNativeProgramsAtOnce) {
    ASSERT_TRUE(x->StartSessionBus());
    const auto host = [&](const std::vector<std::string>& args) {
        std::vector<std::string> argv{TINTPOST_SNI_HOST};
        argv.insert(argv.end(), args.begin(), args.end());
        return x->RunClient(argv);
    };
    ChildProcess& watcher = x->StartClient({TINTPOST_SNI_HOST, "watch"}, "sni-host");
    ASSERT_TRUE(WaitUntil([&] { return host({"items"}).Ok() || !watcher.Running(); }, 10s));
    ASSERT_NO_FATAL_FAILURE(StartWithNativeFocus());

    const std::string copies[] = {"#0A0B0C", "#1A1B1C", "#2A2B2C"};
    for (const std::string& copy : copies) {
        ASSERT_TRUE(wayland->Copy(copy));
        EXPECT_TRUE(Slot1Becomes(copy)) << copy << " did not land; slot 1: " << Name(Slot(1));
    }
    EXPECT_EQ(Name(Slot(1)), copies[2]);
    EXPECT_EQ(Name(Slot(2)), copies[1]);
    EXPECT_EQ(Name(Slot(3)), copies[0]);
    EXPECT_EQ(Slot(4), kRed);
    EXPECT_TRUE(wayland->HolderHasFocus()) << "the native window lost the focus";

    ASSERT_TRUE(program->ClickControl(IDOK));
    ASSERT_TRUE(WaitUntil([&] { return !x->IsViewable(program->Window()); }));
    // KWin gives the focus to the X11 window a click lands on, as a user's click would.
    if (!wayland->HolderHasFocus()) {
        ASSERT_TRUE(wayland->StartFocusHolder());
    }
    std::string item;
    ASSERT_TRUE(WaitUntil([&] { return !(item = host({"items"}).out).empty(); }, 10s));
    item = item.substr(0, item.find('\n'));
    // As a user's host does: the menu is shown, then an item is chosen.
    ASSERT_TRUE(host({"menu", item}).Ok());
    const RunResult click = host({"click", item, copies[0]});
    ASSERT_TRUE(click.Ok()) << click.err;
    EXPECT_TRUE(WaitUntil([&] { return wayland->Paste() == copies[0]; }))
        << "wl-paste: " << wayland->Paste().value_or("(nothing)");
    EXPECT_TRUE(wayland->HolderHasFocus()) << "the native window lost the focus";
    EXPECT_FALSE(x->IsViewable(program->Window()));
}

// The bridge hands the Wayland copy to X11 each time an X11 window gets the focus. Typed over
// in between, so that no slot holds it, the copy would show again in slot 1 if it were taken in
// again.
TEST_P(WaylandClipboardTest, AValueCopiedOnceIsTakenInOnceWhereverTheFocusGoes) {
    if (!wayland->CanMoveFocus())
        GTEST_SKIP() << "the test cannot move the focus in " << CompositorName(GetParam());
    ASSERT_NO_FATAL_FAILURE(StartWithNativeFocus());
    ASSERT_TRUE(wayland->Copy("#3C3C3C"));
    ASSERT_TRUE(Slot1Becomes("#3C3C3C"));

    int copies = BridgeCopies();
    ASSERT_TRUE(wayland->MoveFocus(program->Window()));
    ASSERT_TRUE(WaitUntil([&] { return BridgeCopies() > copies; }, 10s))
        << "the bridge did not hand the copy to X11\n"
        << program->Stderr();
    ASSERT_TRUE(program->ClickControl(IDC_HEX));
    ASSERT_TRUE(x->KeysToFocus({"Home", "shift+End"}));
    ASSERT_TRUE(x->RunClient({"xdotool", "type", "--delay", "20", "--", "#4D4D4D"}).Ok());
    ASSERT_TRUE(Slot1Becomes("#4D4D4D"));

    copies = BridgeCopies();
    ASSERT_TRUE(wayland->MoveFocus(0));
    ASSERT_TRUE(wayland->MoveFocus(program->Window()));
    ASSERT_TRUE(WaitUntil([&] { return BridgeCopies() > copies; }, 10s))
        << "the bridge did not hand the copy to X11 again";
    EXPECT_EQ(Name(Slot(1)), "#4D4D4D");
    EXPECT_EQ(Slot(2), kRed);
}

// A Wayland owner of the test's own offers text and never finishes: it writes nothing, or a
// colour without ever closing its end. The window's answer, measured by the ping probe beside
// it, does not wait for it, nothing of it lands, and the next copy is taken in as usual.
TEST_P(WaylandClipboardTest, AnOwnerThatNeverFinishesFreezesNothing) {
    ASSERT_NO_FATAL_FAILURE(StartWithNativeFocus());
    const std::filesystem::path pings = x->LogPath("pings.txt");
    ChildProcess& probe = x->StartClient(
        {TINTPOST_PING_PROBE, std::to_string(program->Window()), pings.string()}, "ping-probe");
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(pings); }, 10s))
        << "the probe gets no answers";
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string next;
    } cases[] = {
        {"never writes", {}, "#6A6A6A"},
        {"writes a colour and never closes", {"--write", "#5E5E5E"}, "#7B7B7B"},
    };
    QRgb before = Slot(1);
    for (const auto& c : cases) {
        std::vector<std::string> argv{TINTPOST_SILENT_WAYLAND_OWNER};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ChildProcess& owner = wayland->StartNative(argv, "silent-owner");
        EXPECT_TRUE(WaitUntil([&] { return Lines(ReadFile(owner.OutputFile()), "asked") > 0; }))
            << c.what << ": the program did not ask";
        ASSERT_TRUE(wayland->Copy(c.next)) << c.what;
        EXPECT_TRUE(Slot1Becomes(c.next)) << c.what << ": the next copy did not land";
        EXPECT_EQ(Slot(2), before) << c.what << ": something of the owner's landed";
        before = Slot(1);
    }
    std::stringstream words(ReadFile(pings));
    std::string word;
    long long us = -1;
    words >> word >> us;
    probe.Stop();
    std::printf(
        "[  FIGURE  ] %s: longest round trip with Wayland owners that never finish: "
        "%.1f ms\n",
        CompositorName(GetParam()), static_cast<double>(us) / 1000.0);
    EXPECT_GE(us, 0);
    EXPECT_LT(std::chrono::microseconds(us), kLongestRoundTrip);
}

// What --diagnose finds the compositor offers.
TEST_P(WaylandClipboardTest, DiagnoseNamesTheDataControlTheCompositorOffers) {
    const RunResult r =
        RunCommand({TINTPOST_BIN, "--diagnose"}, {{"PATH", "/usr/bin:/bin"},
                                                  {"WAYLAND_DISPLAY", wayland->WaylandSocket()},
                                                  {"DISPLAY", wayland->XDisplay()}});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("clipboard: Wayland data control (zwlr_data_control_manager_v1 version 2) "
                         "beside the X11 selections through XWayland"),
              std::string::npos)
        << r.out;
}

INSTANTIATE_TEST_SUITE_P(Compositors, WaylandClipboardTest,
                         ::testing::Values(Compositor::Sway, Compositor::KWin),
                         [](const ::testing::TestParamInfo<Compositor>& p) {
                             return std::string(CompositorName(p.param));
                         });

}  // namespace
