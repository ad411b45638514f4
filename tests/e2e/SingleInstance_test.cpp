// One instance per display: a second start brings the running instance's window up, however it
// was put away, and ends at once without a window of its own; an instance killed outright, or
// one still handing the clipboard to a clipboard manager as it ends, does not keep the next start
// from running.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "e2e/Harness.h"
#include "res/Resource.h"

namespace {

using namespace e2e;

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.StartWindowManager());
        first = std::make_unique<Program>(x);
        ASSERT_TRUE(first->WaitForMainWindow()) << first->Stderr();
    }

    // The visible main windows on the display.
    std::string VisibleMainWindows() const {
        return x.RunClient({"xdotool", "search", "--onlyvisible", "--name", "^Tintpost Ver 1\\.0$"})
            .out;
    }

    // A later start, and the status it ends with (empty if it ran into the generous bound).
    std::optional<int> SecondStart() {
        Program second(x);
        const std::optional<int> status = second.WaitForExit(10s);
        if (status != 0) ADD_FAILURE() << second.Stderr();
        return status;
    }

    // The sockets the program left in its runtime folder.
    int SocketsInRuntimeDir() const {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(x.Home().RuntimeDir())) {
            if (e.is_socket()) ++n;
        }
        return n;
    }

    XServer x;
    std::unique_ptr<Program> first;
};

TEST_F(SingleInstance, SecondStartBringsTheWindowUpFromEveryStateAndEnds) {
    const struct {
        const char* state;
        const char* how;  // the xdotool command that puts the window away
    } cases[] = {
        {"withdrawn", "windowunmap"},
        {"minimised", "windowminimize"},
        {"shown", nullptr},
    };
    const std::string id = std::to_string(first->Window());
    for (const auto& c : cases) {
        if (c.how) {
            ASSERT_TRUE(x.RunClient({"xdotool", c.how, "--sync", id}).Ok()) << c.state;
            ASSERT_TRUE(WaitUntil([&] { return !x.IsViewable(first->Window()); })) << c.state;
        }
        EXPECT_EQ(SecondStart(), 0) << c.state;
        EXPECT_TRUE(WaitUntil([&] { return x.IsViewable(first->Window()); })) << c.state;
        EXPECT_TRUE(WaitUntil([&] { return x.ActiveWindow() == first->Window(); })) << c.state;
        // The second start mapped nothing, and the first runs on with its one window.
        EXPECT_EQ(VisibleMainWindows(), id + "\n") << c.state;
        EXPECT_TRUE(first->Running()) << c.state;
    }
}

TEST_F(SingleInstance, StartAfterTheInstanceWasKilledRunsNormally) {
    ASSERT_EQ(SocketsInRuntimeDir(), 1);
    kill(first->Pid(), SIGKILL);
    ASSERT_EQ(first->WaitForExit(), 128 + SIGKILL);
    // What a crash leaves behind: the socket, nobody listening on it.
    ASSERT_EQ(SocketsInRuntimeDir(), 1);

    Program next(x);
    ASSERT_TRUE(next.WaitForMainWindow()) << next.Stderr();
    EXPECT_TRUE(next.Running());
    // It serves later starts in its turn.
    ASSERT_TRUE(
        x.RunClient({"xdotool", "windowminimize", "--sync", std::to_string(next.Window())}).Ok());
    EXPECT_EQ(SecondStart(), 0);
    EXPECT_TRUE(WaitUntil([&] { return x.IsViewable(next.Window()); }));
    EXPECT_TRUE(next.Running());
}

// A clipboard manager that takes the clipboard over when its owner ends (xfce4-clipman asks for
// SAVE_TARGETS and keeps the owner waiting for seconds): the quitting instance's window goes at
// once and the name with it, so a start meanwhile runs and serves in its turn, and what we had
// copied is still on the clipboard when the old process is gone.
TEST(ExitWithAClipboardManager, AStartDuringTheHandOverRunsAndTheColourSurvives) {
    XServer x;
    ASSERT_TRUE(x.StartSessionBus());
    ASSERT_TRUE(x.StartWindowManager());
    ChildProcess& manager = x.StartClient({"xfce4-clipman"}, "xfce4-clipman");
    ASSERT_TRUE(
        manager.WaitUntilReady([&] { return x.SelectionOwner("CLIPBOARD_MANAGER") != 0; }, 10s));
    Program first(x);
    ASSERT_TRUE(first.WaitForMainWindow()) << first.Stderr();
    ASSERT_TRUE(x.SetClipboard("not a colour"));
    ASSERT_TRUE(first.ClickControl(ColorId(1)));  // #FF0000 by default
    ASSERT_TRUE(WaitUntil([&] { return x.ReadClipboard() == "#FF0000"; }));

    ASSERT_TRUE(first.ClickControl(IDC_EXIT));
    ASSERT_TRUE(WaitUntil([&] { return !x.WindowShown("^Tintpost Ver 1\\.0$"); }))
        << "the window goes at once";
    EXPECT_TRUE(first.Running()) << "still handing the clipboard over";

    Program second(x);
    ASSERT_TRUE(second.WaitForMainWindow()) << second.Stderr();
    EXPECT_EQ(first.WaitForExit(15s), 0);
    // The new instance serves: a third start hands over to it and ends.
    Program third(x);
    EXPECT_EQ(third.WaitForExit(10s), 0) << third.Stderr();
    EXPECT_TRUE(second.Running());
    EXPECT_EQ(x.ReadClipboard(), "#FF0000");
}

}  // namespace
