// The real program as a screen reader reads it over AT-SPI, and as the keyboard alone drives it:
// every control named, the fields labelled, the toggles with their states, each action doing
// what a click does, every tab stop on the Tab chain, the space bar on the toggles and the menu
// keys at the focused control.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "e2e/AccessibleEvents.h"
#include "e2e/Harness.h"
#include "res/DialogTemplates.h"
#include "res/Resource.h"
#include "res/Strings.h"

namespace {

using namespace e2e;
using Tree = std::vector<AccessibleNode>;

constexpr const char* kMainTitle = "Tintpost Ver 1.0";
constexpr const char* kAboutTitle = "关于Tintpost Ver 1.0";
const char* const kRootColour = "#2468AC";
// Away from the main window, which opens in the middle, and from the floating window at the
// top-left corner.
const QPoint kOnTheRoot(700, 800);

std::string PickerTitle() {
    return res::LoadString(IDS_ACC_PICKER_WINDOW).toStdString();
}

// Whether a name says something: a letter or a digit, not only symbols such as "=".
bool HasWords(const std::string& name) {
    for (const QChar c : QString::fromStdString(name)) {
        if (c.isLetterOrNumber()) return true;
    }
    return false;
}

class Accessibility : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.StartWindowManager());
        ASSERT_TRUE(x.StartAccessibilityBus());
        ASSERT_TRUE(x.RunClient({"xsetroot", "-solid", kRootColour}).Ok());
        program = std::make_unique<Program>(x, std::vector<std::string>{},
                                            Env{{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}});
        ASSERT_TRUE(program->WaitForMainWindow()) << program->Stderr();
        reader = std::make_unique<AccessibleTree>(x, program->Pid());
        ASSERT_FALSE(reader->WaitForWindow(kMainTitle).empty()) << "the program is not on the bus";
    }

    // Reads the tree until pred holds for it; gives the last tree read.
    Tree ReadUntil(const std::function<bool(const Tree&)>& pred) {
        Tree tree;
        WaitUntil(
            [&] {
                tree = reader->Read();
                return pred(tree);
            },
            10s, 50ms);
        return tree;
    }
    Tree Read() {
        return ReadUntil([](const Tree& t) { return !t.empty(); });
    }

    // The object of control id of a window's template, found by where it is.
    static const AccessibleNode* Control(const Tree& tree, int id) {
        return AccessibleTree::At(tree, AccessibleTree::WindowPath(tree, kMainTitle),
                                  ControlRect(id));
    }
    static const AccessibleNode* PickerControl(const Tree& tree, int id) {
        return AccessibleTree::At(tree, AccessibleTree::WindowPath(tree, PickerTitle()),
                                  PickerControlRect(id));
    }
    // What holds for control id now; false while it is not in the tree.
    static bool Holds(const Tree& tree, int id, const std::function<bool(const AccessibleNode&)>& p,
                      bool picker = false) {
        const AccessibleNode* n = picker ? PickerControl(tree, id) : Control(tree, id);
        return n && p(*n);
    }

    // Runs an action of control id of the main window (or the floating window).
    bool Act(int id, const char* action = "Press", bool picker = false) {
        const Tree tree = Read();
        const AccessibleNode* n = picker ? PickerControl(tree, id) : Control(tree, id);
        return n && reader->DoAction(n->path, action);
    }

    // The main window's controls by the paths of their objects.
    static std::map<std::string, int> ControlPaths(const Tree& tree) {
        std::map<std::string, int> ids;
        for (const ControlTemplate& c : res::MainDialogTemplate().controls) {
            if (c.id == IDC_STATIC) continue;
            if (const AccessibleNode* n = Control(tree, c.id)) ids[n->path] = c.id;
        }
        return ids;
    }
    // The main window's control that has the focus, 0 for none of them.
    int FocusedControl() {
        if (m_controlPaths.empty()) m_controlPaths = ControlPaths(Read());
        const std::optional<AccessibleNode> f = reader->Focused();
        const auto at = f ? m_controlPaths.find(f->path) : m_controlPaths.end();
        return at == m_controlPaths.end() ? 0 : at->second;
    }
    // Sends a key to the focused window and waits until the focus is on another control.
    int KeyToNextFocus(const std::string& key) {
        const int before = FocusedControl();
        if (!x.KeysToFocus({key})) return 0;
        int after = 0;
        WaitUntil([&] { return (after = FocusedControl()) != before; });
        return after;
    }
    // Where a window of the program is on the screen.
    QRect WindowOnScreen(const std::string& name) {
        const Tree tree = Read();
        const AccessibleNode* w =
            AccessibleTree::ByPath(tree, AccessibleTree::WindowPath(tree, name));
        return w ? w->screen : QRect();
    }

    std::string Name(const Tree& tree, int id) {
        const AccessibleNode* n = Control(tree, id);
        return n ? n->name : std::string();
    }

    XServer x;
    std::unique_ptr<Program> program;
    std::unique_ptr<AccessibleTree> reader;

private:
    std::map<std::string, int> m_controlPaths;  // the main window's, read once
};

TEST_F(Accessibility, EveryButtonIsNamedTheFieldsByTheirLabelsAndTheTogglesShowTheirStates) {
    // The floating window and the About box are opened to be read with the main window.
    ASSERT_TRUE(Act(IDC_PICKER_TOGGLE));
    ASSERT_NE(program->WaitForFloatingWindow(), 0u);
    ASSERT_TRUE(program->ClickControl(IDC_ABOUT));
    const Tree tree = ReadUntil([](const Tree& t) {
        return !AccessibleTree::WindowPath(t, PickerTitle()).empty() &&
               !AccessibleTree::WindowPath(t, kAboutTitle).empty();
    });
    ASSERT_FALSE(AccessibleTree::WindowPath(tree, PickerTitle()).empty()) << "floating window";
    ASSERT_FALSE(AccessibleTree::WindowPath(tree, kAboutTitle).empty()) << "About box";

    const std::set<std::string> buttons{"push button", "toggle button", "check box", "radio button",
                                        "link"};
    int count = 0;
    for (const AccessibleNode& n : tree) {
        if (!buttons.contains(n.role)) continue;
        ++count;
        EXPECT_TRUE(HasWords(n.name)) << n.path << " " << n.role << " named '" << n.name << "'";
        EXPECT_FALSE(n.actions.empty()) << n.path << " " << n.name;
    }
    // The slot rows, the command buttons, the floating window's pick button, and the About
    // box's button and links; the spin arrows are part of their fields.
    EXPECT_EQ(count, 3 * 8 + 6 + 1 + 3);
    // Nothing a user can reach goes unnamed.
    for (const AccessibleNode& n : tree) {
        if (!n.Has("focusable")) continue;
        EXPECT_TRUE(HasWords(n.name)) << n.path << " " << n.role << " named '" << n.name << "'";
    }
    EXPECT_EQ(Name(tree, IDC_EXIT), "退出");

    // Each colour button carries its slot and the value its label shows.
    std::set<std::string> colourNames;
    for (int n = 1; n <= 8; ++n) {
        const AccessibleNode* b = Control(tree, ColorId(n));
        ASSERT_NE(b, nullptr) << n;
        const std::string label = Name(tree, LabelId(n));
        ASSERT_EQ(label.size(), 7u) << n;
        EXPECT_NE(b->name.find(label), std::string::npos) << b->name;
        EXPECT_NE(b->name.find(std::to_string(n)), std::string::npos) << b->name;
        colourNames.insert(b->name);
    }
    EXPECT_EQ(colourNames.size(), 8u);

    // Slot 1, the one the editor shows, is #FF0000.
    const struct {
        int id;
        const char* label;
        const char* role;
        std::vector<double> value;
    } fields[] = {{IDC_RED, "红", "spin button", {255, 0, 255}},
                  {IDC_GREEN, "绿", "spin button", {0, 0, 255}},
                  {IDC_BLUE, "蓝", "spin button", {0, 0, 255}},
                  {IDC_HEX, "编辑色值：", "text", {}}};
    for (const auto& [id, label, role, value] : fields) {
        const AccessibleNode* f = Control(tree, id);
        ASSERT_NE(f, nullptr) << label;
        EXPECT_EQ(f->role, role) << label;
        EXPECT_EQ(f->value, value) << label;
        ASSERT_TRUE(f->text) << label;
        ASSERT_EQ(f->labelledBy.size(), 1u) << label;
        const AccessibleNode* l = AccessibleTree::ByPath(tree, f->labelledBy[0]);
        ASSERT_NE(l, nullptr) << label;
        EXPECT_EQ(l->name, label);
        EXPECT_EQ(f->name, label);
    }

    for (int n = 1; n <= 8; ++n) {
        const AccessibleNode* lock = Control(tree, LockId(n));
        const AccessibleNode* select = Control(tree, SelectId(n));
        ASSERT_TRUE(lock && select) << n;
        EXPECT_EQ(lock->role, "check box") << n;
        EXPECT_FALSE(lock->Has("checked")) << n;
        EXPECT_EQ(select->role, "radio button") << n;
        EXPECT_EQ(select->Has("checked"), n == 1) << n;
    }
    const AccessibleNode* toggle = Control(tree, IDC_PICKER_TOGGLE);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->role, "check box");
    EXPECT_TRUE(toggle->Has("pressed") && toggle->Has("checked")) << "the floating window is shown";

    const AccessibleNode* pick = PickerControl(tree, IDC_PICK);
    const AccessibleNode* swatch = PickerControl(tree, IDC_SWATCH);
    ASSERT_TRUE(pick && swatch);
    EXPECT_EQ(pick->role, "check box");
    EXPECT_FALSE(pick->Has("pressed"));
    EXPECT_EQ(swatch->role, "label");
    EXPECT_EQ(swatch->name, res::LoadString(IDS_PICKER_HINT).toStdString());
}

TEST_F(Accessibility, QtsOwnWindowsSpeakChineseAsTheProgramDoes) {
    ASSERT_TRUE(Act(IDC_PALETTE));
    const Tree tree = reader->WaitForWindow("选择颜色");
    const std::string dialog = AccessibleTree::WindowPath(tree, "选择颜色");
    ASSERT_FALSE(dialog.empty()) << "no colour dialog in Chinese";
    std::set<std::string> buttons;
    for (const AccessibleNode& n : tree) {
        if (n.Window() == dialog && n.role == "push button") buttons.insert(n.name);
    }
    EXPECT_TRUE(buttons.contains("确定") && buttons.contains("取消"));
    EXPECT_FALSE(buttons.contains("OK") || buttons.contains("Cancel"));
    ASSERT_TRUE(x.KeysToFocus({"Escape"}));
}

TEST_F(Accessibility, OneKeyInTheHexFieldIsToldOnceWithNothingOnTheWay) {
    ASSERT_TRUE(Act(IDC_HEX, "SetFocus"));
    ASSERT_TRUE(WaitUntil([&] { return FocusedControl() == IDC_HEX; }));
    std::string hex;
    const auto hexIs = [&](const std::string& text) {
        return WaitUntil(
            [&] {
                const Tree t = Read();
                const AccessibleNode* h = Control(t, IDC_HEX);
                hex = h && h->text ? *h->text : std::string();
                return hex == text;
            },
            5s, 50ms);
    };
    ASSERT_TRUE(x.KeysToFocus({"End", "shift+Home", "numbersign", "3", "3", "6", "6", "9"}));
    ASSERT_TRUE(hexIs("#33669")) << hex;

    AccessibleEvents events(x, program->Pid());
    ASSERT_TRUE(events.Start());
    // The key that completes the value, which the handlers carry into the slot's components
    // on the way: #338000 after the red, #336600 after the green.
    ASSERT_TRUE(x.KeysToFocus({"9"}));
    ASSERT_TRUE(hexIs("#336699")) << hex;
    ASSERT_EQ(Name(Read(), LabelId(1)), "#336699");
    // What came of the key is what came before the focus moves on.
    ASSERT_TRUE(Act(LockId(1), "SetFocus"));
    std::vector<AccessibleEvent> received;
    ASSERT_TRUE(WaitUntil([&] {
        received = events.Received();
        return std::any_of(received.begin(), received.end(), [](const AccessibleEvent& e) {
            return e.type.starts_with("object:state-changed:focused") && e.name == "锁定第1项色值";
        });
    }));
    const auto moved = std::find_if(received.begin(), received.end(), [](const AccessibleEvent& e) {
        return e.type.starts_with("object:state-changed:focused");
    });
    const std::vector<AccessibleEvent> ofTheKey(received.begin(), moved);
    std::string all;
    for (const AccessibleEvent& e : ofTheKey)
        all += "  " + e.type + " [" + e.role + " " + e.name + "] " + e.data + "\n";
    // Each field, the label and the button once: two for a text's change (what went, what
    // came), the caret, the value, the name.
    EXPECT_LE(ofTheKey.size(), 20u) << all;
    // Every colour text an event carries, "#" and six hex digits, is the final one.
    const auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    for (const AccessibleEvent& e : ofTheKey) {
        for (const std::string& s : {e.name, e.data}) {
            for (std::size_t at = s.find('#'); at != std::string::npos; at = s.find('#', at + 1)) {
                const std::string value = s.substr(at, 7);
                if (value.size() != 7 || !std::all_of(value.begin() + 1, value.end(), isHex))
                    continue;
                EXPECT_EQ(value, "#336699") << "a value on the way:\n" << all;
            }
        }
    }
}

TEST_F(Accessibility, EachButtonsActionDoesWhatItsClickDoes) {
    const auto checked = [](const AccessibleNode& n) { return n.Has("checked"); };
    const auto unchecked = [](const AccessibleNode& n) { return !n.Has("checked"); };
    const std::string startStatus = Name(Read(), IDC_STATUS);
    {
        SCOPED_TRACE("a lock locks and unlocks its slot");
        ASSERT_TRUE(Act(LockId(3)));
        Tree tree = ReadUntil([&](const Tree& t) { return Holds(t, LockId(3), checked); });
        EXPECT_TRUE(Holds(tree, LockId(3), checked));
        const std::string locked = Name(tree, IDC_STATUS);
        EXPECT_NE(locked, startStatus);
        EXPECT_NE(locked.find('3'), std::string::npos) << locked;
        ASSERT_TRUE(Act(LockId(3)));
        tree = ReadUntil([&](const Tree& t) { return Holds(t, LockId(3), unchecked); });
        EXPECT_TRUE(Holds(tree, LockId(3), unchecked));
    }
    {
        SCOPED_TRACE("a select button makes its slot the one the editor shows");
        ASSERT_TRUE(Act(SelectId(4)));
        const Tree tree = ReadUntil([&](const Tree& t) { return Holds(t, SelectId(4), checked); });
        EXPECT_TRUE(Holds(tree, SelectId(4), checked));
        EXPECT_TRUE(Holds(tree, SelectId(1), unchecked));
        const AccessibleNode* hex = Control(tree, IDC_HEX);
        ASSERT_TRUE(hex && hex->text);
        EXPECT_EQ(*hex->text, Name(tree, LabelId(4)));
    }
    {
        SCOPED_TRACE("a colour button copies its slot");
        const std::string slot2 = Name(Read(), LabelId(2));
        ASSERT_TRUE(Act(ColorId(2)));
        EXPECT_TRUE(WaitUntil([&] { return x.ReadClipboard() == slot2; }))
            << x.ReadClipboard().value_or("(none)");
    }
    {
        SCOPED_TRACE("the picker toggle shows the floating window");
        ASSERT_TRUE(Act(IDC_PICKER_TOGGLE));
        EXPECT_NE(program->WaitForFloatingWindow(), 0u);
        const Tree tree = ReadUntil([&](const Tree& t) {
            return Holds(t, IDC_PICKER_TOGGLE,
                         [](const AccessibleNode& n) { return n.Has("pressed"); });
        });
        EXPECT_TRUE(Holds(tree, IDC_PICKER_TOGGLE, checked));
    }
    {
        SCOPED_TRACE("the pick button starts picking, and a click picks");
        ASSERT_TRUE(Act(IDC_PICK, "Press", true));
        const auto picking = [](const AccessibleNode& n) { return n.Has("pressed"); };
        Tree tree = ReadUntil([&](const Tree& t) { return Holds(t, IDC_PICK, picking, true); });
        ASSERT_TRUE(Holds(tree, IDC_PICK, picking, true)) << "no picking";
        // Resting on the root, the pointer's colour is read in the pick button's name.
        ASSERT_TRUE(x.RunClient({"xdotool", "mousemove", std::to_string(kOnTheRoot.x()),
                                 std::to_string(kOnTheRoot.y())})
                        .Ok());
        const std::string named = "取色 " + std::string(kRootColour);
        tree = ReadUntil([&](const Tree& t) {
            return Holds(
                t, IDC_PICK, [&](const AccessibleNode& n) { return n.name == named; }, true);
        });
        EXPECT_TRUE(Holds(
            tree, IDC_PICK, [&](const AccessibleNode& n) { return n.name == named; }, true));
        EXPECT_TRUE(Holds(tree, IDC_PICK, picking, true));
        ASSERT_TRUE(x.RunClient({"xdotool", "click", "1"}).Ok());
        EXPECT_TRUE(WaitUntil([&] { return x.ReadClipboard() == kRootColour; }))
            << x.ReadClipboard().value_or("(none)");
        // The readout of the swatch reads as text.
        tree = ReadUntil([&](const Tree& t) {
            return Holds(
                t, IDC_SWATCH,
                [](const AccessibleNode& n) { return n.name.rfind(kRootColour, 0) == 0; }, true);
        });
        const AccessibleNode* swatch = PickerControl(tree, IDC_SWATCH);
        ASSERT_NE(swatch, nullptr);
        EXPECT_EQ(swatch->name, std::string(kRootColour) + " R:036 G:104 B:172");
        EXPECT_TRUE(Holds(
            tree, IDC_PICK, [](const AccessibleNode& n) { return !n.Has("pressed"); }, true));
        EXPECT_TRUE(Holds(
            tree, IDC_PICK, [](const AccessibleNode& n) { return n.name == "取色"; }, true));
    }
    {
        SCOPED_TRACE("the picker toggle hides the floating window again");
        ASSERT_TRUE(Act(IDC_PICKER_TOGGLE));
        EXPECT_TRUE(WaitUntil([&] { return program->WaitForFloatingWindow(0s) == 0; }));
    }
}

TEST_F(Accessibility, TabReachesEveryTabStopInTheTemplatesOrderAndSpaceFlipsTheToggles) {
    std::vector<int> expected;
    for (const ControlTemplate& c : res::MainDialogTemplate().controls) {
        if (c.tabStop) expected.push_back(c.id);
    }
    // The first colour button has the focus when the window opens, lock 1 before it in the
    // chain; Tab goes round to it again.
    std::rotate(expected.begin(), std::find(expected.begin(), expected.end(), ColorId(1)),
                expected.end());
    ASSERT_TRUE(WaitUntil([&] { return FocusedControl() == expected.front(); }))
        << "focus on " << FocusedControl();
    std::vector<int> walked{expected.front()};
    while (walked.size() <= expected.size()) {
        const int next = KeyToNextFocus("Tab");
        ASSERT_NE(next, 0) << "after " << walked.back();
        if (next == expected.front()) break;
        walked.push_back(next);
    }
    EXPECT_EQ(walked, expected);

    const auto checked = [](const AccessibleNode& n) { return n.Has("checked"); };
    ASSERT_EQ(KeyToNextFocus("shift+Tab"), LockId(1));
    ASSERT_TRUE(x.KeysToFocus({"space"}));
    Tree tree = ReadUntil([&](const Tree& t) { return Holds(t, LockId(1), checked); });
    EXPECT_TRUE(Holds(tree, LockId(1), checked)) << "Space on the first lock";
    EXPECT_NE(Name(tree, IDC_STATUS).find('1'), std::string::npos) << Name(tree, IDC_STATUS);

    ASSERT_EQ(KeyToNextFocus("shift+Tab"), IDC_PICKER_TOGGLE);
    ASSERT_TRUE(x.KeysToFocus({"space"}));
    EXPECT_NE(program->WaitForFloatingWindow(), 0u) << "Space on the picker toggle";
    tree = ReadUntil([&](const Tree& t) { return Holds(t, IDC_PICKER_TOGGLE, checked); });
    EXPECT_TRUE(Holds(tree, IDC_PICKER_TOGGLE, checked));
}

TEST_F(Accessibility, TheMenuKeysOpenTheMenusAtTheFocusedControl) {
    const auto menuAt = [&](const QRect& control) {
        std::vector<WindowId> menus;
        if (!WaitUntil([&] { return !(menus = x.MenuWindows()).empty(); })) return WindowId(0);
        EXPECT_TRUE(control.contains(x.WindowGeometry(menus.front()).topLeft()))
            << "menu at " << x.WindowGeometry(menus.front()).x() << ","
            << x.WindowGeometry(menus.front()).y();
        return menus.front();
    };
    for (const char* key : {"Menu", "shift+F10"}) {
        SCOPED_TRACE(key);
        // The window's menu, at a lock: its item opens the About box.
        ASSERT_TRUE(Act(LockId(2), "SetFocus"));
        ASSERT_TRUE(WaitUntil([&] { return FocusedControl() == LockId(2); }));
        ASSERT_TRUE(x.KeysToFocus({key}));
        const WindowId menu =
            menuAt(ControlRect(LockId(2)).translated(WindowOnScreen(kMainTitle).topLeft()));
        ASSERT_NE(menu, 0u) << "no window menu";
        // The menu goes at the press, so xdotool fails to send the release.
        x.Key(menu, "a");
        const WindowId about = x.WaitForWindow("^关于Tintpost Ver 1\\.0$");
        ASSERT_NE(about, 0u) << "no About box";
        // Escape closes it once it has the keyboard.
        ASSERT_TRUE(WaitUntil([&] { return x.ActiveWindow() == about; }));
        ASSERT_TRUE(x.KeysToFocus({"Escape"}));
        ASSERT_TRUE(WaitUntil([&] { return !x.WindowShown("^关于Tintpost Ver 1\\.0$"); }));
    }

    ASSERT_TRUE(Act(IDC_PICKER_TOGGLE));
    const WindowId floating = program->WaitForFloatingWindow();
    ASSERT_NE(floating, 0u);
    // A click on the swatch gives it the keyboard, which its one control takes.
    ASSERT_TRUE(x.Click(floating, PickerControlRect(IDC_SWATCH).center()));
    const struct {
        const char* key;
        int slot;
    } picks[] = {{"Menu", 1}, {"shift+F10", 2}};
    for (const auto& [key, slot] : picks) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(WaitUntil([&] {
            const std::optional<AccessibleNode> f = reader->Focused();
            return f && f->role == "check box" &&
                   f->Window() == AccessibleTree::WindowPath(Read(), PickerTitle());
        })) << "the pick button has no focus";
        const std::string text = Name(Read(), LabelId(slot));
        ASSERT_TRUE(x.KeysToFocus({key}));
        const WindowId menu =
            menuAt(PickerControlRect(IDC_PICK).translated(WindowOnScreen(PickerTitle()).topLeft()));
        ASSERT_NE(menu, 0u) << "no copy menu";
        // Its first items show the main window and open the palette; the slots follow a
        // separator. Opened from the keyboard, it starts on the first.
        for (int i = 0; i < 1 + slot; ++i) ASSERT_TRUE(x.Key(menu, "Down"));
        x.Key(menu, "Return");  // which fails as the "a" above
        EXPECT_TRUE(WaitUntil([&] { return x.ReadClipboard() == text; }))
            << x.ReadClipboard().value_or("(none)");
    }
}

}  // namespace
