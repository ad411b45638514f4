// The program driven from the keyboard alone, as a keyboard-only user drives it: keys typed
// through XTEST to the focused window under openbox, and keys sent to one window with
// `xdotool key --window`, as on-screen keyboards and automation send them. What happened is
// read from outside: the clipboard, screenshots, the windows shown and the program's exit.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/Harness.h"
#include "res/DialogTemplates.h"
#include "res/Resource.h"

namespace {

using namespace e2e;

std::string Name(QRgb c) {
    return QColor(c).name().toUpper().toStdString();
}

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(x.StartWindowManager()); }

    void WriteSettings(const std::string& lines) {
        const std::filesystem::path dir = x.Home().ConfigHome() / "Tintpost";
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "settings") << lines;
    }

    void StartProgram(ProgramStart start = {}) {
        program = std::make_unique<Program>(x, std::move(start));
        ASSERT_TRUE(program->WaitForMainWindow()) << program->Stderr();
        ASSERT_TRUE(WaitUntil([&] { return x.ActiveWindow() == program->Window(); }))
            << "the main window is not active";
    }

    QPoint Pointer() const {
        std::stringstream out(x.RunClient({"xdotool", "getmouselocation", "--shell"}).out);
        QPoint p;
        std::string line;
        while (std::getline(out, line)) {
            if (line.rfind("X=", 0) == 0) p.setX(std::atoi(line.c_str() + 2));
            if (line.rfind("Y=", 0) == 0) p.setY(std::atoi(line.c_str() + 2));
        }
        return p;
    }

    bool Keys(const std::vector<std::string>& keys) const { return x.KeysToFocus(keys); }

    QRgb Slot(int n) const {
        return ColourAt(program->Screenshot(), program->ControlRect(ColorId(n))).rgb();
    }

    XServer x;
    std::unique_ptr<Program> program;
};

// At start the focus is on the first colour button: Space copies slot 1 rather than lock it.
TEST_F(KeyboardTest, TheFirstFocusIsTheFirstColourButton) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(x.SetClipboard("before"));
    ASSERT_TRUE(Keys({"space"}));
    EXPECT_TRUE(WaitUntil([&] { return x.ReadClipboard() == "#FF0000"; }))
        << "clipboard: " << x.ReadClipboard().value_or("(none)");
    // Shift+Tab reaches lock 1, which stays a tab stop: Space there locks it, and a copy made
    // then leaves slot 1 as it is.
    ASSERT_TRUE(Keys({"shift+Tab", "space"}));
    const QRgb copied = qRgb(0x24, 0x68, 0xAC);
    ASSERT_TRUE(x.SetClipboard(Name(copied)));
    ASSERT_TRUE(WaitUntil([&] { return Slot(2) == copied; })) << "slot 2: " << Name(Slot(2));
    EXPECT_EQ(Slot(1), qRgb(255, 0, 0)) << "lock 1 did not take the Space";
}

}  // namespace
