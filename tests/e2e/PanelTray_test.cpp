// The tray icon on the real panels a user has, each under the test's Xvfb with openbox and the
// test's session bus, configured with nothing but its tray plugin and started before the
// program: xfce4-panel's systray plugin and lxqt-panel's statusnotifier plugin. Both host the
// icon as a StatusNotifierItem and draw its menu themselves from com.canonical.dbusmenu; the
// test clicks the icon they draw and walks their menus with keys, as a user does.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <fstream>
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

struct Panel {
    const char* name;
    const char* program;
    const char* windowClass;
};

void PrintTo(const Panel& p, std::ostream* out) {
    *out << p.program;
}

const Panel kXfce{"xfce", "xfce4-panel", "xfce4-panel"};
const Panel kLxqt{"lxqt", "lxqt-panel", "lxqt-panel"};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// One panel along the top of the screen, with the tray plugin alone.
void WritePanelConfig(const Panel& panel, const std::filesystem::path& config) {
    if (std::string(panel.name) == "xfce") {
        const auto dir = config / "xfce4/xfconf/xfce-perchannel-xml";
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "xfce4-panel.xml") << R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="26"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
)";
    } else {
        const auto dir = config / "lxqt";
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "panel.conf") << R"([General]
panels=panel1

[panel1]
plugins=statusnotifier
position=Top

[statusnotifier]
type=statusnotifier
)";
    }
}

class PanelTrayTest : public ::testing::TestWithParam<Panel> {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.StartSessionBus());
        ASSERT_TRUE(x.StartWindowManager());
        WritePanelConfig(GetParam(), x.Home().ConfigHome());
        panel = &x.StartClient({GetParam().program}, GetParam().name);
        ASSERT_TRUE(WaitUntil([&] { return SniHost({"hosted"}).Ok() || !panel->Running(); }, 20s))
            << "the panel's tray says it hosts items";
        ASSERT_TRUE(panel->Running());
        ASSERT_TRUE(
            WaitUntil([&] { return !x.SearchWindows("--class", GetParam().windowClass).empty(); }));
        program = std::make_unique<Program>(x);
        ASSERT_TRUE(program->WaitForMainWindow()) << program->Stderr();
        ASSERT_TRUE(program->ClickControl(IDOK));  // hides it into the panel
        ASSERT_TRUE(WaitUntil([&] { return !x.IsViewable(program->Window()); }));
        std::vector<std::string> items;
        ASSERT_TRUE(WaitUntil([&] { return !(items = Lines(SniHost({"items"}).out)).empty(); }));
        item = items.front();
        ASSERT_TRUE(WaitUntil([&] { return (icon = IconSpot()).has_value(); }, 10s))
            << "the panel draws the icon; " << x.SaveScreenshot("no-icon");
        baseline = x.PopupWindows();
    }

    RunResult SniHost(std::vector<std::string> args) const {
        args.insert(args.begin(), TINTPOST_SNI_HOST);
        return x.RunClient(args);
    }

    // Where the panel draws the icon: the middle of the strongly coloured pixels on the panel
    // (the icon's red, green and blue bars), the panel itself being grey.
    std::optional<QPoint> IconSpot() const {
        const std::vector<WindowId> panels = x.SearchWindows("--class", GetParam().windowClass);
        if (panels.empty()) return std::nullopt;
        const QRect area = x.WindowGeometry(panels.front());
        const QImage shot = x.Screenshot();
        QRect found;
        for (int y = area.top(); y <= area.bottom() && y < shot.height(); ++y)
            for (int px = area.left(); px <= area.right() && px < shot.width(); ++px) {
                const QColor c = shot.pixelColor(px, y);
                if (c.hsvSaturation() > 160 && c.value() > 120) found |= QRect(px, y, 1, 1);
            }
        if (found.isEmpty()) return std::nullopt;
        return found.center();
    }

    // The popups opened since the test began: the panel's menus.
    std::size_t OpenMenus() const {
        std::size_t n = 0;
        for (const WindowId w : x.PopupWindows())
            if (std::find(baseline.begin(), baseline.end(), w) == baseline.end()) ++n;
        return n;
    }

    // A right click on the icon the panel draws, and its menu open.
    void OpenPanelMenu() {
        ASSERT_TRUE(x.Click(0, *icon, 3));
        ASSERT_TRUE(WaitUntil([&] { return OpenMenus() >= 1; })) << x.SaveScreenshot("no-menu");
    }

    std::optional<std::string> ClipboardOnceChanged() {
        std::optional<std::string> text;
        WaitUntil([&] {
            text = x.ReadClipboard();
            return text && *text != kNoColour;
        });
        return text;
    }

    XServer x;
    ChildProcess* panel = nullptr;
    std::unique_ptr<Program> program;
    std::string item;
    std::optional<QPoint> icon;
    std::vector<WindowId> baseline;
};

TEST_P(PanelTrayTest, TheMenuStaysOpenCopiesASlotTicksItAndExits) {
    ASSERT_TRUE(x.SetClipboard(kNoColour));
    ASSERT_NO_FATAL_FAILURE(OpenPanelMenu());
    // The menu used to close on its own ~100 ms after it opened, leaving no event behind but
    // its going: it is watched for a second.
    EXPECT_FALSE(WaitUntil([&] { return OpenMenus() == 0; }, 1s)) << "the menu closed by itself";

    // 显示主屏, 复制色值 (the separator is passed over), into the copy menu, the fourth slot.
    ASSERT_TRUE(x.KeysToFocus({"Down", "Down", "Right"}));
    ASSERT_TRUE(WaitUntil([&] { return OpenMenus() >= 2; })) << x.SaveScreenshot("no-submenu");
    EXPECT_FALSE(WaitUntil([&] { return OpenMenus() < 2; }, 1s)) << "the copy menu closed";
    ASSERT_TRUE(x.KeysToFocus({"Down", "Down", "Down", "Return"}));
    EXPECT_EQ(ClipboardOnceChanged().value_or(""), "#808000");
    EXPECT_FALSE(x.IsViewable(program->Window()));
    EXPECT_TRUE(WaitUntil([&] { return OpenMenus() == 0; }));

    // Copying made slot 4 current: the menu the panel reads next ticks it and it alone.
    const std::vector<std::string> layout = Lines(SniHost({"menu", item}).out);
    EXPECT_NE(std::find(layout.begin(), layout.end(), "  #808000 [checkmark=1]"), layout.end());
    EXPECT_EQ(std::count_if(layout.begin(), layout.end(),
                            [](const std::string& l) { return l.ends_with("[checkmark=1]"); }),
              1);

    // 退出 is the last item: Up from none chosen.
    ASSERT_NO_FATAL_FAILURE(OpenPanelMenu());
    ASSERT_TRUE(x.KeysToFocus({"Up", "Return"}));
    EXPECT_EQ(program->WaitForExit(), std::optional<int>(0)) << program->Stderr();
}

// A host may ask for the item's own menu (ContextMenu) twice, as two quick right clicks do;
// the second request finds the menu open and leaves it so, and the program still ends by 退出.
TEST_P(PanelTrayTest, TwoContextMenuCallsLeaveTheProgramThatExitEnds) {
    ASSERT_TRUE(SniHost({"context", item}).Ok());
    ASSERT_TRUE(WaitUntil([&] { return !x.MenuWindows().empty(); })) << "the item's own menu";
    ASSERT_TRUE(SniHost({"context", item}).Ok());
    ASSERT_TRUE(x.KeysToFocus({"Escape"}));
    ASSERT_TRUE(WaitUntil([&] { return x.MenuWindows().empty(); }));
    ASSERT_TRUE(x.KeysToFocus({"Escape"}));  // as the user would, for the second menu

    ASSERT_NO_FATAL_FAILURE(OpenPanelMenu());
    ASSERT_TRUE(x.KeysToFocus({"Up", "Return"}));
    EXPECT_EQ(program->WaitForExit(), std::optional<int>(0)) << program->Stderr();
}

// The window the panel's click (Activate) brings up takes a click on 隐藏... at once, as soon as
// it is on the screen, and goes back into the panel.
TEST_P(PanelTrayTest, AClickOnHideRightAfterTheWindowAppearsHidesIt) {
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(SniHost({"activate", item}).Ok());
        ASSERT_TRUE(WaitUntil([&] { return x.IsViewable(program->Window()); }));
        ASSERT_TRUE(program->ClickControl(IDOK));
        ASSERT_TRUE(WaitUntil([&] { return !x.IsViewable(program->Window()); }))
            << "the click on 隐藏... was lost";
    }
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelTrayTest, ::testing::Values(kXfce, kLxqt),
                         [](const ::testing::TestParamInfo<Panel>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
