// The program under a real GNOME Shell 43, headless, as the desktop runs it for a new user:
// without the AppIndicator extension (GNOME's default, no tray at all) hiding minimises, which
// Mutter allows only to a normal window that says it may be minimised; with the extension the
// icon is an item on its watcher. Enter hides wherever the focus is, under GNOME's key scheme.
// The keys are sent to the window (xdotool key --window), as XWayland delivers them. Where
// GNOME Shell is not installed or does not start headless, the tests say so and are skipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "e2e/Harness.h"
#include "res/Resource.h"

namespace {

using namespace e2e;

constexpr const char* kNoColour = "not a colour";

class GnomeShellTest : public ::testing::Test {
protected:
    void Start(bool appIndicator) {
        if (!GnomeSession::Installed()) GTEST_SKIP() << "gnome-shell is not installed";
        try {
            shell = std::make_unique<GnomeSession>(appIndicator);
        } catch (const std::exception& e) {
            GTEST_SKIP() << "GNOME Shell does not start headless here: " << e.what();
        }
        x = std::make_unique<XServer>(shell->XDisplay());
        x->UseSessionBus(shell->BusAddress());
        program =
            std::make_unique<Program>(*x, ProgramStart{.env = {{"XDG_CURRENT_DESKTOP", "GNOME"}}});
        ASSERT_TRUE(program->WaitForMainWindow(30s)) << program->Stderr();
        ASSERT_TRUE(WaitUntil([&] { return x->WmState(program->Window()) == "Normal"; }));
    }

    std::unique_ptr<GnomeSession> shell;
    std::unique_ptr<XServer> x;
    std::unique_ptr<Program> program;
};

TEST_F(GnomeShellTest, WithoutATrayEnterHidesByMinimisingAndCopiesNothing) {
    ASSERT_NO_FATAL_FAILURE(Start(false));
    if (IsSkipped()) return;
    ASSERT_TRUE(x->SetClipboard(kNoColour));
    // A fresh window: the focus is on its first control, slot 1's colour button.
    ASSERT_TRUE(x->Key(program->Window(), "Return"));
    EXPECT_TRUE(WaitUntil([&] { return x->WmState(program->Window()) == "Iconic"; }))
        << shell->Log();
    EXPECT_EQ(x->ReadClipboard(), kNoColour);
    EXPECT_EQ(shell->Log().find("cannot be minimized"), std::string::npos) << shell->Log();
}

// wev prints each configure of its window, its states on the next line: whether the latest says
// the window is the active one.
bool NativeWindowActive(const std::filesystem::path& log) {
    std::stringstream lines(ReadFile(log));
    bool activated = false;
    bool inConfigure = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("xdg_toplevel] configure:") != std::string::npos) {
            inConfigure = true;
            activated = false;
        } else if (inConfigure && !line.empty() && line[0] == ' ') {
            activated = line.find("activated") != std::string::npos;
        } else {
            inConfigure = false;
        }
    }
    return activated;
}

// Without a tray a GNOME user brings the minimised window back by starting the program again,
// while another program (here a native Wayland one) has the focus. Mutter guards the focus: the
// running instance's window must come up active, not only marked as wanting attention.
TEST_F(GnomeShellTest, ASecondStartShowsTheMinimisedWindowOverANativeWindow) {
    ASSERT_NO_FATAL_FAILURE(Start(false));
    if (IsSkipped()) return;
    ASSERT_TRUE(x->Key(program->Window(), "Return"));
    ASSERT_TRUE(WaitUntil([&] { return x->WmState(program->Window()) == "Iconic"; }))
        << shell->Log();
    // A fresh session opens in the overview, which holds the keyboard: Escape leaves it.
    ASSERT_TRUE(shell->Input({"key", "Escape"}).Ok()) << shell->Input({"key", "Escape"}).err;
    const std::filesystem::path wevLog = x->LogPath("wev");
    shell->StartNative({"stdbuf", "-oL", "wev"}, wevLog);
    ASSERT_TRUE(WaitUntil([&] { return NativeWindowActive(wevLog); }, 15s))
        << "the native window has the focus; " << ReadFile(wevLog);
    // The user types into it: Mutter's time of the user's last action is now later than any
    // event the program has seen.
    // A virtual keyboard's first key may come before the client is told of the keyboard, and
    // then goes nowhere: the key is typed until the window has it.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return shell->Input({"key", "a"}).Ok() &&
                   ReadFile(wevLog).find("sym: a ") != std::string::npos;
        },
        15s))
        << ReadFile(wevLog);

    Program second(*x, ProgramStart{.env = {{"XDG_CURRENT_DESKTOP", "GNOME"}}});
    EXPECT_EQ(second.WaitForExit(15s), std::optional<int>(0)) << second.Stderr();
    EXPECT_TRUE(WaitUntil([&] { return x->WmState(program->Window()) == "Normal"; }))
        << shell->Log();
    EXPECT_TRUE(WaitUntil([&] { return x->ActiveWindow() == program->Window(); }))
        << "the window came up with the focus";
    EXPECT_TRUE(WaitUntil([&] { return !NativeWindowActive(wevLog); }));
}

TEST_F(GnomeShellTest, WithTheAppIndicatorExtensionTheHiddenWindowIsAnItem) {
    ASSERT_NO_FATAL_FAILURE(Start(true));
    if (IsSkipped()) return;
    ASSERT_TRUE(x->Key(program->Window(), "Return"));
    // Mutter leaves a withdrawn window's WM_STATE in place, saying so.
    EXPECT_TRUE(WaitUntil([&] {
        const std::string state = x->WmState(program->Window());
        return !x->IsViewable(program->Window()) && (state.empty() || state == "Withdrawn");
    })) << "withdrawn into the tray";
    const SniWatcher watcher(*x);  // the extension's watcher answers as the tests' own does
    // It names an item "BUS-NAME@PATH"; the host tool takes "BUS-NAME/PATH".
    std::string item = watcher.WaitForItem();
    const auto at = item.find("@/");
    ASSERT_NE(at, std::string::npos) << item;
    item.erase(at, 1);
    const std::string owner =
        x->RunClient({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                      "/org/freedesktop/DBus", "org.freedesktop.DBus.GetConnectionUnixProcessID",
                      "string:" + item.substr(0, at)})
            .out;
    EXPECT_NE(owner.find("uint32 " + std::to_string(program->Pid())), std::string::npos) << owner;
    ASSERT_TRUE(watcher.Ask("activate", item).Ok());
    EXPECT_TRUE(WaitUntil([&] { return x->WmState(program->Window()) == "Normal"; }));
}

}  // namespace
