// The tray icon in the real program on a StatusNotifierItem host: the test's session bus has a
// watcher of its own (tools/SniHost) that says a host is there, so the icon is offered over D-Bus
// as an item with its menu as com.canonical.dbusmenu. The same tool then does what such a host
// does: reads the item, draws nothing, and sends the menu's events and Activate.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/Harness.h"
#include "res/Resource.h"

namespace {

using namespace e2e;

constexpr const char* kNoColour = "not a colour";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class SniTrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.StartSessionBus());
        ASSERT_TRUE(x.StartWindowManager());
        ASSERT_NO_FATAL_FAILURE(StartWatcher());
        program = std::make_unique<Program>(x);
        ASSERT_TRUE(program->WaitForMainWindow()) << program->Stderr();
    }

    void StartWatcher() {
        watcher = &x.StartClient({TINTPOST_SNI_HOST, "watch"}, "sni-host");
        ASSERT_TRUE(WaitUntil([&] { return Host({"items"}).Ok() || !watcher->Running(); }, 10s));
        ASSERT_TRUE(watcher->Running());
    }

    RunResult Host(std::vector<std::string> args) const {
        args.insert(args.begin(), TINTPOST_SNI_HOST);
        return x.RunClient(args);
    }
    RunResult ItemVerb(const std::string& verb, const std::string& more = {}) const {
        std::vector<std::string> args{verb, item};
        if (!more.empty()) args.push_back(more);
        return Host(args);
    }

    // Hides the window and waits for its item on the watcher.
    void HideIntoTray() {
        ASSERT_TRUE(program->ClickControl(IDOK));
        ASSERT_TRUE(WaitUntil([&] { return !x.IsViewable(program->Window()); }));
        ASSERT_NO_FATAL_FAILURE(WaitForItem());
    }
    void WaitForItem() {
        std::vector<std::string> items;
        ASSERT_TRUE(WaitUntil([&] { return !(items = Lines(Host({"items"}).out)).empty(); }, 10s));
        ASSERT_EQ(items.size(), 1u);
        item = items.front();
    }

    bool Shown() const {
        return x.IsViewable(program->Window()) && x.WmState(program->Window()) == "Normal";
    }

    XServer x;
    ChildProcess* watcher = nullptr;
    std::unique_ptr<Program> program;
    std::string item;
};

TEST_F(SniTrayTest, TheItemOffersTooltipIconAndTheEditedTrayMenu) {
    ASSERT_TRUE(program->ClickControl(SelectId(2)));
    ASSERT_NO_FATAL_FAILURE(HideIntoTray());

    // A host shows the window on a single click (Activate), and the tooltip says so.
    EXPECT_EQ(Lines(ItemVerb("tooltip").out).at(0), "单击显示主窗口");

    // Every size a host asks for, each a picture and not an empty square.
    std::vector<int> sizes;
    for (const std::string& line : Lines(ItemVerb("icon").out)) {
        int w = 0, h = 0, opaque = 0;
        std::istringstream(line) >> w >> h >> opaque;
        EXPECT_EQ(w, h) << line;
        EXPECT_GT(opaque, w * h / 4) << line;
        sizes.push_back(w);
    }
    for (const int size : {16, 22, 24, 32, 48})
        EXPECT_NE(std::find(sizes.begin(), sizes.end(), size), sizes.end()) << size;

    // The labels come as the host's menus take them: '_' marks the mnemonic. Every item that may
    // carry a tick carries a check box from the start, so hosts draw them alike.
    const std::vector<std::string> layout = Lines(R"(显示主屏(_M)
---
复制色值(_C) >
  #FF0000 [checkmark=0]
  #00FF00 [checkmark=1]
  #0000FF [checkmark=0]
  #808000 [checkmark=0]
  #800080 [checkmark=0]
  #008080 [checkmark=0]
  #FFFFFF [checkmark=0]
  #000000 [checkmark=0]
---
取色器 [checkmark=0]
调色板...(_P)
设置...(_S)
关于...(_A)
退出(_X)
)");
    const RunResult menu = ItemVerb("menu");
    ASSERT_TRUE(menu.Ok()) << menu.err;
    EXPECT_EQ(Lines(menu.out), layout);
}

TEST_F(SniTrayTest, ChoicesFromTheHostsMenuRunOnceAndTheWindowStaysHidden) {
    ASSERT_NO_FATAL_FAILURE(HideIntoTray());
    ASSERT_TRUE(x.SetClipboard(kNoColour));

    const RunResult click = ItemVerb("click", "#0000FF");
    ASSERT_TRUE(click.Ok()) << click.err;
    std::optional<std::string> text;
    EXPECT_TRUE(WaitUntil([&] {
        text = x.ReadClipboard();
        return text && *text != kNoColour;
    }));
    EXPECT_EQ(text.value_or(""), "#0000FF");
    EXPECT_FALSE(x.IsViewable(program->Window()));
    // Copying makes the slot current, as its colour button does.
    const std::vector<std::string> copied = Lines(ItemVerb("menu").out);
    EXPECT_NE(std::find(copied.begin(), copied.end(), "  #0000FF [checkmark=1]"), copied.end());
    // The tick moved and nothing else: every slot's item still has its check box.
    EXPECT_EQ(std::count_if(copied.begin(), copied.end(),
                            [](const std::string& l) {
                                return l.starts_with("  #") && l.ends_with(" [checkmark=0]");
                            }),
              7);

    // The picker item toggles: run twice it would leave the floating window hidden and the item
    // unticked.
    ASSERT_TRUE(ItemVerb("click", "取色器").Ok());
    EXPECT_TRUE(WaitUntil([&] { return !x.ShownWindows("tintpost").empty(); }))
        << "the floating picker window shows";
    const std::vector<std::string> layout = Lines(ItemVerb("menu").out);
    EXPECT_NE(std::find(layout.begin(), layout.end(), "取色器 [checkmark=1]"), layout.end());
    EXPECT_FALSE(x.IsViewable(program->Window()));

    // The floating window pops the same copy menu as a menu of its own, the host's copy of it
    // notwithstanding: 显示主屏, 调色板, a separator, then the slots.
    const std::vector<WindowId> floating = x.ShownWindows("tintpost");
    ASSERT_EQ(floating.size(), 1u);
    ASSERT_TRUE(x.SetClipboard(kNoColour));
    ASSERT_TRUE(x.Click(floating.front(), PickerControlRect(IDC_SWATCH).center(), 3));
    ASSERT_TRUE(WaitUntil([&] { return !x.MenuWindows().empty(); }));
    ASSERT_TRUE(x.KeysToFocus({"Down", "Down", "Down", "Down", "Return"}));
    EXPECT_TRUE(WaitUntil([&] {
        text = x.ReadClipboard();
        return text && *text != kNoColour;
    }));
    EXPECT_EQ(text.value_or(""), "#00FF00");
    // Copying made slot 2 current; the host's menu is otherwise as it was: only the ticks moved.
    std::vector<std::string> after = layout;
    std::replace(after.begin(), after.end(), std::string("  #0000FF [checkmark=1]"),
                 std::string("  #0000FF [checkmark=0]"));
    std::replace(after.begin(), after.end(), std::string("  #00FF00 [checkmark=0]"),
                 std::string("  #00FF00 [checkmark=1]"));
    EXPECT_EQ(Lines(ItemVerb("menu").out), after);
}

TEST_F(SniTrayTest, ActivateShowsTheWindow) {
    ASSERT_NO_FATAL_FAILURE(HideIntoTray());
    ASSERT_TRUE(ItemVerb("activate").Ok());
    EXPECT_TRUE(WaitUntil([&] { return Shown(); }));
    ASSERT_TRUE(ItemVerb("activate").Ok());  // a shown window stays shown
    WaitUntil([&] { return !Shown(); }, 1s);
    EXPECT_TRUE(Shown());
}

// KDE's host hands over an activation token before each Activate: the window shown names it as
// its startup id, which a window manager guarding the focus takes as the user's own request.
TEST_F(SniTrayTest, ActivateWithATokenShowsTheWindowAndNamesTheToken) {
    ASSERT_NO_FATAL_FAILURE(HideIntoTray());
    const std::string token = "kde-host-token_TIME4242";
    ASSERT_TRUE(ItemVerb("activate", token).Ok());
    EXPECT_TRUE(WaitUntil([&] { return Shown(); }));
    const auto startupId = [&] {
        return x.RunClient({"xprop", "-id", std::to_string(program->Window()), "_NET_STARTUP_ID"})
            .out;
    };
    EXPECT_TRUE(WaitUntil([&] { return startupId().find('"' + token + '"') != std::string::npos; }))
        << startupId();
    EXPECT_TRUE(WaitUntil([&] { return x.ActiveWindow() == program->Window(); }));
}

TEST_F(SniTrayTest, TheItemComesBackWithTheWatcher) {
    ASSERT_NO_FATAL_FAILURE(HideIntoTray());
    watcher->Stop();
    EXPECT_TRUE(WaitUntil([&] { return x.WmState(program->Window()) == "Iconic"; }))
        << "without its tray the hidden window is minimised, within reach";

    ASSERT_NO_FATAL_FAILURE(StartWatcher());
    ASSERT_NO_FATAL_FAILURE(WaitForItem());
    ASSERT_TRUE(ItemVerb("activate").Ok());
    EXPECT_TRUE(WaitUntil([&] { return Shown(); }));
}

}  // namespace
