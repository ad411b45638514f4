// The program in a Wayland session: a real compositor (sway, headless) with XWayland, native
// Wayland clients on its clipboard (wl-copy, wl-paste), and picking through the desktop portal's
// real frontend in front of a screenshot back-end of the test's own. The program's windows are
// read and clicked through XWayland.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "e2e/Harness.h"
#include "res/Resource.h"

namespace {

using namespace e2e;

std::string Name(QRgb c) {
    return QColor(c).name().toUpper().toStdString();
}

const QRgb kRed = qRgb(255, 0, 0);  // slot 1's default, slot 2's once a colour came in

class WaylandTest : public ::testing::Test {
protected:
    // The program as a Wayland session starts it, with a Qt platform asked for that it must
    // not take: on Wayland it would have no X11 services.
    void StartProgram() {
        const std::filesystem::path dir = x.Home().ConfigHome() / "Tintpost";
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "settings") << "SmallWindow=1\n";
        program = std::make_unique<Program>(
            x, ProgramStart{.env = {{"WAYLAND_DISPLAY", wayland.WaylandSocket()},
                                    {"XDG_SESSION_TYPE", "wayland"},
                                    {"QT_QPA_PLATFORM", "wayland"}}});
        ASSERT_TRUE(program->WaitForMainWindow()) << program->Stderr();
        floating = program->WaitForFloatingWindow();
        ASSERT_NE(floating, 0u) << "no floating window is shown";
    }

    QRgb Slot(int n) const {
        return ColourAt(program->Screenshot(), program->ControlRect(ColorId(n))).rgb();
    }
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
        Env env{{"PATH", "/usr/bin:/bin"}};
        env.insert(c.env.begin(), c.env.end());
        const RunResult r = RunCommand({TINTPOST_BIN, "--diagnose"}, env);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find(c.clipboard), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.picking), std::string::npos) << r.out;
    }
}

}  // namespace
