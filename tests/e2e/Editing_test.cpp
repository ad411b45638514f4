// Editing the current slot in the real program, seen from outside: xdotool types into the hex
// field and works the colour dialog through the keyboard, screenshots show the colour buttons,
// and a click on a colour button copies its slot, so `xclip -o` tells the slot's text.
#include <gtest/gtest.h>

#include <QColor>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/Harness.h"
#include "res/Resource.h"

namespace {

using namespace e2e;

// Text on the clipboard that is no colour value, so the program leaves it alone; replacing it
// shows that a copy really happened.
constexpr const char* kNoColour = "not a colour";

class EditingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A window manager gives the keyboard focus to the colour dialog when it opens, as on a
        // desktop; the keys below go through XTEST to whatever has the focus.
        ASSERT_TRUE(x.StartWindowManager());
        program = std::make_unique<Program>(x);
        ASSERT_TRUE(program->WaitForMainWindow()) << program->Stderr();
        ASSERT_EQ(program->Geometry().size(), MainWindowSize());
    }

    // Clicks (or double clicks) control id of the main window. The pointer first goes next to
    // the target: xdotool's mousemove --sync waits for a motion, forever when the pointer is
    // already where it is sent.
    bool ClickControl(int id, int clicks = 1) const {
        const QPoint p = program->ControlRect(id).center();
        const std::string w = std::to_string(program->Window());
        if (!x.RunClient({"xdotool", "mousemove", "--window", w, std::to_string(p.x() + 2),
                          std::to_string(p.y() + 2)})
                 .Ok()) {
            return false;
        }
        return x
            .RunClient({"xdotool", "mousemove", "--sync", "--window", w, std::to_string(p.x()),
                        std::to_string(p.y()), "click", "--repeat", std::to_string(clicks),
                        "--delay", "80", "1"})
            .Ok();
    }

    // Keys and text for the window that has the keyboard focus.
    bool Keys(const std::vector<std::string>& keysyms) const { return x.KeysToFocus(keysyms); }
    bool TypeText(const std::string& text) const {
        return x.RunClient({"xdotool", "type", "--delay", "20", "--", text}).Ok();
    }

    QColor ButtonColour(int slot) const {
        return ColourAt(program->Screenshot(), program->ControlRect(ColorId(slot)));
    }

    // Copies the slot by its colour button and gives the text the clipboard then holds.
    std::optional<std::string> CopiedText(int slot) {
        if (!x.SetClipboard(kNoColour) || !ClickControl(ColorId(slot))) return std::nullopt;
        std::optional<std::string> text;
        WaitUntil([&] {
            text = x.ReadClipboard();
            return text && *text != kNoColour;
        });
        return text;
    }

    // Qt's own colour dialog, found by its title among the mapped windows.
    bool ColourDialogShown() const {
        return x.RunClient({"xdotool", "search", "--onlyvisible", "--name", "^选择颜色$"}).Ok();
    }

    // Saves a screenshot for a failure message. The server's folders go with the test, so it
    // lands in the working folder.
    std::string Shot(const std::string& name) const { return x.SaveScreenshot(name); }

    XServer x;
    std::unique_ptr<Program> program;
};

TEST_F(EditingTest, TextTypedIntoTheHexFieldBecomesTheCurrentSlot) {
    struct Case {
        const char* typed;
        const char* copied;  // the slot's text, read back through the clipboard
        QRgb button;         // what slot 1's colour button shows afterwards
    };
    // In order, on one program: the third case keeps the colour of the second.
    const Case cases[] = {
        {"#3366cc", "#3366CC", qRgb(51, 102, 204)},
        {"1234567", "#234567", qRgb(35, 69, 103)},
        // Too short to be a colour: only the slot's text follows it.
        {"#ff80", "#ff80", qRgb(35, 69, 103)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(ClickControl(IDC_HEX));
        // The field takes no Ctrl+A; Home and Shift+End select its whole text.
        ASSERT_TRUE(Keys({"Home", "shift+End"}));
        ASSERT_TRUE(TypeText(c.typed));

        QColor shown;
        EXPECT_TRUE(WaitUntil([&] {
            shown = ButtonColour(1);
            return shown.rgb() == c.button;
        })) << "button shows "
            << shown.name().toStdString() << ", screenshot " << Shot("typed");
        EXPECT_EQ(CopiedText(1), std::string(c.copied));
    }
}

TEST_F(EditingTest, ColourDialogOpenedByADoubleClickEditsThatSlot) {
    struct Case {
        int slot;
        const char* entered;  // typed into the dialog's HTML field; empty: left as it opened
        const char* closeKey;
        const char* copied;  // the slot's text afterwards
        QRgb button;
    };
    const Case cases[] = {
        // Slot 3 is not current before the double click: its first click makes it so.
        {3, "#12ab9f", "Return", "#12AB9F", qRgb(0x12, 0xab, 0x9f)},
        // The dialog starts on the slot's colour, so confirming it at once keeps that colour.
        {5, "", "Return", "#800080", qRgb(0x80, 0x00, 0x80)},
        {2, "#654321", "Escape", "#00FF00", qRgb(0x00, 0xff, 0x00)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("slot " + std::to_string(c.slot) + ", " + c.entered + ", " + c.closeKey);
        ASSERT_TRUE(ClickControl(ColorId(c.slot), 2));
        ASSERT_TRUE(WaitUntil([&] { return ColourDialogShown(); }, 10s, 50ms))
            << "no colour dialog; screenshot " << Shot("no-dialog");
        if (*c.entered) {
            // The field's mnemonic, as a person would reach it; focus by a shortcut selects
            // the field's text, so typing replaces it.
            ASSERT_TRUE(Keys({"alt+h"}));
            ASSERT_TRUE(TypeText(c.entered));
        }
        ASSERT_TRUE(Keys({c.closeKey}));
        ASSERT_TRUE(WaitUntil([&] { return !ColourDialogShown(); }))
            << "the colour dialog is still open; screenshot " << Shot("still-open");

        QColor shown;
        EXPECT_TRUE(WaitUntil([&] {
            shown = ButtonColour(c.slot);
            return shown.rgb() == c.button;
        })) << "button shows "
            << shown.name().toStdString() << ", screenshot " << Shot("dialog");
        EXPECT_EQ(CopiedText(c.slot), std::string(c.copied));
    }
    EXPECT_TRUE(program->Running());
}

}  // namespace
