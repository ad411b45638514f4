// The program under a real GNOME Shell 43, headless, as the desktop runs it for a new user:
// without the AppIndicator extension (GNOME's default, no tray at all) hiding minimises, which
// Mutter allows only to a normal window that says it may be minimised; with the extension the
// icon is an item on its watcher. Enter hides wherever the focus is, under GNOME's key scheme.
// The keys are sent to the window (xdotool key --window), as XWayland delivers them; what goes to
// the shell itself (its overview, its top bar, the menus it draws) comes through its
// RemoteDesktop input. Where GNOME Shell is not installed or does not start headless, the tests
// say so and are skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/Harness.h"
#include "res/Resource.h"

namespace {

using namespace e2e;

constexpr const char* kNoColour = "not a colour";

class GnomeShellTest : public ::testing::Test {
protected:
    void Start(bool appIndicator, Env env = {}) {
        if (!GnomeSession::Installed()) GTEST_SKIP() << "gnome-shell is not installed";
        try {
            shell = std::make_unique<GnomeSession>(appIndicator);
        } catch (const std::exception& e) {
            GTEST_SKIP() << "GNOME Shell does not start headless here: " << e.what();
        }
        x = std::make_unique<XServer>(shell->XDisplay());
        x->UseSessionBus(shell->BusAddress());
        env["XDG_CURRENT_DESKTOP"] = "GNOME";
        program = std::make_unique<Program>(*x, ProgramStart{.env = env});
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
    ASSERT_TRUE(WaitUntil([&] { return WevWindowActivated(ReadFile(wevLog)); }, 15s))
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
    EXPECT_TRUE(WaitUntil([&] { return !WevWindowActivated(ReadFile(wevLog)); }));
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

// The menu events the host has sent, in order, as the program logs them: the event and the item.
std::vector<std::pair<std::string, std::string>> MenuEvents(const std::string& log) {
    std::vector<std::pair<std::string, std::string>> events;
    const std::string mark = "menu event \"";
    for (std::size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
        const std::size_t from = at + mark.size();
        const std::size_t quote = log.find('"', from);
        const std::string on = "\" on item ";
        if (quote == std::string::npos || log.compare(quote, on.size(), on) != 0) continue;
        const std::size_t item = quote + on.size();
        events.emplace_back(log.substr(from, quote - from),
                            log.substr(item, log.find('\n', item) - item));
    }
    return events;
}

// The items whose menus the host has opened and not closed since.
std::vector<std::string> OpenMenus(const std::string& log) {
    std::vector<std::string> open;
    for (const auto& [event, item] : MenuEvents(log)) {
        if (event == "opened" && std::find(open.begin(), open.end(), item) == open.end())
            open.push_back(item);
        if (event == "closed") std::erase(open, item);
    }
    return open;
}

// The extension draws the menu in the top bar and opens a submenu in place. It fetches the whole
// layout again whenever the item says the layout changed, and rebuilding an open submenu closes
// it: the copy submenu used to close within milliseconds of every opening. The test goes as a
// user does, through the shell's RemoteDesktop input, one session for all steps; each step is
// checked by what it did, and only a step that did nothing is sent again.
TEST_F(GnomeShellTest, WithTheAppIndicatorExtensionTheCopySubmenuStaysAndCopies) {
    ASSERT_NO_FATAL_FAILURE(Start(true, {{"QT_LOGGING_RULES", "tintpost.tray.debug=true"}}));
    if (IsSkipped()) return;
    ASSERT_TRUE(x->SetClipboard(kNoColour));
    ASSERT_TRUE(x->Key(program->Window(), "Return"));
    const SniWatcher watcher(*x);
    watcher.WaitForItem();
    ASSERT_TRUE(shell->LeaveOverview()) << shell->Log();
    GnomeSession::InputSession input(*shell);
    const auto rootOpen = [&] {
        const std::vector<std::string> open = OpenMenus(program->Stderr());
        return std::find(open.begin(), open.end(), "0") != open.end();
    };
    // Sends the commands until the condition holds, at most a few times, and only again when
    // they went to a session the shell had only just given devices: those may lose a first
    // event. Whether the condition holds at last.
    const auto sendUntil = [&](const std::vector<std::string>& commands,
                               const std::function<bool()>& done,
                               std::chrono::milliseconds wait = 5s) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (done()) return true;
            const std::optional<std::string> answer = input.Send(commands);
            if (!answer || answer->starts_with("error")) return false;
            if (WaitUntil(done, wait)) return true;
            if (*answer == "ok") return false;
        }
        return false;
    };

    // The icon is the first thing in the right-hand part of the top bar, left of the sharing
    // indicator the shell shows while an input session lives (a press on that one ends the
    // session); where it is depends on the theme, so the bar is right clicked from the middle
    // rightwards until the host opens the menu. (A right click opens it at once; a left click
    // first waits out the double click that would activate.) A miss costs the wait; a click
    // whose menu opens later than that is found open before the next click, which would close it.
    std::string iconAt;
    for (int px = 1000, last = px; px < 1280 && iconAt.empty(); last = px, px += 20) {
        if (rootOpen()) {
            iconAt = std::to_string(last);
        } else if (sendUntil({"move", std::to_string(px), "12", "click", "3"}, rootOpen, 2s)) {
            iconAt = std::to_string(px);
        }
    }
    ASSERT_FALSE(iconAt.empty()) << "no right click on the top bar opened the menu; "
                                 << program->Stderr() << shell->Log();

    // 显示主屏, 复制色值, and Right opens its submenu with the first slot chosen. Keys that went
    // nowhere leave the menu elsewhere: it is closed and opened again before the next try. The
    // keys arrived when the host says it opened a submenu, whether or not it stayed.
    std::string submenu;
    for (int attempt = 0; attempt < 3 && submenu.empty(); ++attempt) {
        if (attempt > 0) {
            ASSERT_TRUE(sendUntil({"key", "Escape"}, [&] { return !rootOpen(); }))
                << program->Stderr();
            ASSERT_TRUE(sendUntil({"move", iconAt, "12", "click", "3"}, rootOpen))
                << program->Stderr();
        }
        const std::size_t before = MenuEvents(program->Stderr()).size();
        ASSERT_TRUE(input.Send({"key", "Down", "key", "Down", "key", "Right"}).has_value());
        WaitUntil(
            [&] {
                const auto events = MenuEvents(program->Stderr());
                for (std::size_t i = before; i < events.size(); ++i)
                    if (events[i].first == "opened" && events[i].second != "0")
                        submenu = events[i].second;
                return !submenu.empty();
            },
            5s);
    }
    ASSERT_FALSE(submenu.empty()) << "no submenu opened; " << program->Stderr();
    // The host asks before it shows a menu; it was the answer (and what went with it) that made
    // the host rebuild the open submenu.
    ASSERT_TRUE(WaitUntil([&] {
        return program->Stderr().find("menu about to show: item " + submenu) != std::string::npos;
    })) << program->Stderr();

    // Slot 4, three rows down in the open submenu.
    const std::optional<std::string> answer =
        input.Send({"key", "Down", "key", "Down", "key", "Down", "key", "Return"});
    ASSERT_EQ(answer.value_or(""), "ok") << "the same input session as before";
    std::optional<std::string> text;
    EXPECT_TRUE(WaitUntil([&] {
        text = x->ReadClipboard();
        return text && *text != kNoColour;
    })) << program->Stderr();
    EXPECT_EQ(text.value_or(""), "#808000") << program->Stderr();
    // Nothing closed the submenu between its opening and the click on a slot in it.
    const auto events = MenuEvents(program->Stderr());
    const auto opened = std::find(events.rbegin(), events.rend(),
                                  std::pair<std::string, std::string>("opened", submenu));
    const auto clicked = std::find_if(opened.base(), events.end(),
                                      [](const auto& e) { return e.first == "clicked"; });
    EXPECT_TRUE(std::find(opened.base(), clicked,
                          std::pair<std::string, std::string>("closed", submenu)) == clicked)
        << "the copy submenu closed by itself; " << program->Stderr();
    EXPECT_TRUE(clicked != events.end()) << "no slot was clicked; " << program->Stderr();
}

}  // namespace
