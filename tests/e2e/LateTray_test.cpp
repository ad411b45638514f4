// Trays that come after the program, as at a log-in where the autostart entry runs before the
// panel: an XEmbed host (trayer) or a StatusNotifierItem host (the tests' own watcher) started
// late is used by the next hide and takes in a window minimised for want of it, and where both
// kinds are there the icon is an item.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "e2e/Harness.h"
#include "res/Resource.h"

namespace {

using namespace e2e;

enum class HostKind { XEmbed, StatusNotifier };

// The Hide button of a window the window manager has just given back. The pointer comes from
// elsewhere, as a user's does, so that the button sees it enter; a click that comes while the
// window manager is still handing the window back is lost, for a user too, who clicks again.
void ClickHide(const XServer& x, const Program& program) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        ASSERT_TRUE(x.MoveTo(program.Window(), {5, 5}));
        ASSERT_TRUE(program.ClickControl(IDOK));
        if (WaitUntil([&] { return !x.IsViewable(program.Window()); }, 3s)) return;
    }
}

std::string KindName(const ::testing::TestParamInfo<HostKind>& info) {
    return info.param == HostKind::XEmbed ? "XEmbed" : "StatusNotifierItem";
}

class LateTrayTest : public ::testing::TestWithParam<HostKind> {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.StartSessionBus());
        ASSERT_TRUE(x.StartWindowManager());
    }

    void StartProgram(ProgramStart start = {}) {
        const bool shown = !start.firstStart;
        program = std::make_unique<Program>(x, std::move(start));
        ASSERT_TRUE(program->WaitForMainWindow(15s, shown)) << program->Stderr();
    }

    bool StartHost() {
        return GetParam() == HostKind::XEmbed ? x.StartTrayHost() : watcher.Start();
    }
    bool IconInHost() const {
        return GetParam() == HostKind::XEmbed ? x.TrayIconWindow() != 0
                                              : watcher.Items().size() == 1;
    }

    // Hidden into a tray: unmapped and withdrawn, so that the task list has no button for it.
    bool InTray() const {
        return !x.IsViewable(program->Window()) && x.WmState(program->Window()).empty() &&
               IconInHost();
    }
    bool Iconic() const { return x.WmState(program->Window()) == "Iconic"; }
    bool Shown() const {
        return x.IsViewable(program->Window()) && x.WmState(program->Window()) == "Normal";
    }
    // What a user does to bring the window back from the icon: a double click on an XEmbed
    // icon, a host's Activate (its left click) on an item.
    bool ActivateIcon() const {
        if (GetParam() == HostKind::StatusNotifier)
            return watcher.Ask("activate", watcher.WaitForItem()).Ok();
        const QRect r = x.WindowGeometry(x.TrayIconWindow());
        return x.RunClient({"xdotool", "mousemove", std::to_string(r.left() - 30),
                            std::to_string(r.top() - 30)})
                   .Ok() &&
               x.RunClient({"xdotool", "mousemove", std::to_string(r.center().x()),
                            std::to_string(r.center().y()), "click", "--repeat", "2", "--delay",
                            "80", "1"})
                   .Ok();
    }
    bool Activate() const {
        return x.RunClient({"xdotool", "windowactivate", std::to_string(program->Window())}).Ok();
    }

    XServer x;
    SniWatcher watcher{x};
    std::unique_ptr<Program> program;
};

// The window manager gives back the window minimised for want of a tray; then a tray comes,
// takes the next hide, and one activation from it shows the window, whatever its minimise left
// in the window's hints.
TEST_P(LateTrayTest, TheNextHideUsesATrayThatCameAfterTheStartAndOneActivationShows) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(program->ClickControl(IDOK));
    ASSERT_TRUE(WaitUntil([&] { return Iconic(); })) << "no tray yet: minimised";
    ASSERT_TRUE(Activate());
    ASSERT_TRUE(WaitUntil([&] { return Shown(); }));

    ASSERT_TRUE(StartHost());
    ASSERT_NO_FATAL_FAILURE(ClickHide(x, *program));
    ASSERT_TRUE(WaitUntil([&] { return InTray(); }, 10s));
    ASSERT_TRUE(ActivateIcon());
    EXPECT_TRUE(WaitUntil([&] { return Shown(); }));
}

// Started hidden before the panel, as autostart at a log-in often is: minimised, then taken in
// by the tray when it comes.
TEST_P(LateTrayTest, AStartHiddenWindowMovesIntoATrayThatComes) {
    ASSERT_NO_FATAL_FAILURE(StartProgram({.firstStart = true}));
    ASSERT_TRUE(WaitUntil([&] { return Iconic(); })) << "no tray yet: minimised";
    ASSERT_TRUE(StartHost());
    EXPECT_TRUE(WaitUntil([&] { return InTray(); }, 10s));
}

INSTANTIATE_TEST_SUITE_P(Hosts, LateTrayTest,
                         ::testing::Values(HostKind::XEmbed, HostKind::StatusNotifier), KindName);

// trayer first, then an item host as well, as a desktop whose panel speaks both brings them.
TEST(BothTrayKinds, TheIconIsAnItemWhereAnItemHostIsAndGoesBackToXEmbedWithout) {
    XServer x;
    ASSERT_TRUE(x.StartSessionBus());
    ASSERT_TRUE(x.StartWindowManager());
    ASSERT_TRUE(x.StartTrayHost());
    Program program(x);
    ASSERT_TRUE(program.WaitForMainWindow()) << program.Stderr();
    ASSERT_TRUE(program.ClickControl(IDOK));
    ASSERT_TRUE(WaitUntil([&] { return x.TrayIconWindow() != 0; }, 10s));

    SniWatcher watcher(x);
    ASSERT_TRUE(watcher.Start());
    const std::string item = watcher.WaitForItem();
    ASSERT_FALSE(item.empty());
    EXPECT_TRUE(WaitUntil([&] { return x.TrayIconWindow() == 0; })) << "one icon, not two";
    EXPECT_FALSE(x.IsViewable(program.Window()));
    ASSERT_TRUE(watcher.Ask("activate", item).Ok());
    EXPECT_TRUE(WaitUntil([&] { return x.IsViewable(program.Window()); }));

    ASSERT_NO_FATAL_FAILURE(ClickHide(x, program));
    watcher.Stop();
    EXPECT_TRUE(WaitUntil([&] { return x.TrayIconWindow() != 0; }, 10s));
    EXPECT_FALSE(x.IsViewable(program.Window()));
    EXPECT_TRUE(x.WmState(program.Window()).empty()) << "still in a tray, not minimised";
}

}  // namespace
