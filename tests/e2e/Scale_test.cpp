// The program under Qt's scale factor 2 on a screen of 1280x800, as on a laptop with a small
// screen and a large scale: the main window's frame lies on the screen, and the floating
// window's place is kept in the screen's pixels, so that it stays put when the scale changes.
#include <gtest/gtest.h>
#include <signal.h>

#include <QPoint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "e2e/Harness.h"

namespace e2e {
namespace {

std::string Arg(WindowId w) {
    return std::to_string(w);
}

// The window's top-left corner on the root, in the server's pixels (xwininfo's absolute place).
QPoint AbsoluteTopLeft(const XServer& x, WindowId w) {
    const RunResult r = x.RunClient({"xwininfo", "-id", Arg(w)});
    QPoint p(-1, -1);
    std::stringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        const auto value = [&line](const char* key) {
            const auto at = line.find(key);
            return at == std::string::npos ? std::optional<int>()
                                           : std::atoi(line.c_str() + at + std::strlen(key));
        };
        if (auto v = value("Absolute upper-left X:")) p.setX(*v);
        if (auto v = value("Absolute upper-left Y:")) p.setY(*v);
    }
    return p;
}

// The frame's top border as the window manager tells it (_NET_FRAME_EXTENTS: left, right, top,
// bottom), or -1 before it has told it.
int FrameTop(const XServer& x, WindowId w) {
    const RunResult r = x.RunClient({"xprop", "-id", Arg(w), "-notype", "_NET_FRAME_EXTENTS"});
    int left = 0, right = 0, top = -1;
    const auto eq = r.out.find('=');
    if (eq == std::string::npos ||
        std::sscanf(r.out.c_str() + eq + 1, " %d, %d, %d", &left, &right, &top) != 3)
        return -1;
    return top;
}

class ScaleTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(x.StartWindowManager()); }

    std::filesystem::path SettingsFile() const {
        return x.Home().ConfigHome() / "Tintpost" / "settings";
    }
    void WriteSettings(const std::string& lines) const {
        std::filesystem::create_directories(SettingsFile().parent_path());
        std::ofstream(SettingsFile()) << lines;
    }
    static ProgramStart Scaled(const char* factor) {
        return ProgramStart{.env = {{"QT_SCALE_FACTOR", factor}}};
    }
    // Ends the program as a log-out does, so that it saves what it saves at its end.
    static void End(Program& program) {
        kill(program.Pid(), SIGTERM);
        ASSERT_TRUE(program.WaitForExit().has_value());
    }

    XServer x{QSize(1280, 800)};
};

TEST_F(ScaleTest, TheMainWindowsFrameIsOnTheScreen) {
    Program program(x, Scaled("2"));
    ASSERT_TRUE(program.WaitForMainWindow()) << program.Stderr();
    const WindowId w = program.Window();
    ASSERT_TRUE(WaitUntil([&] { return FrameTop(x, w) > 0; })) << "openbox framed no window";
    // Placed once mapped; the frame's top is the title bar's.
    EXPECT_TRUE(WaitUntil([&] { return AbsoluteTopLeft(x, w).y() - FrameTop(x, w) >= 0; }))
        << "the client's top at " << AbsoluteTopLeft(x, w).y() << " under a frame of "
        << FrameTop(x, w);
    EXPECT_GE(AbsoluteTopLeft(x, w).x(), 0);
}

// A place saved in the screen's pixels is where the window opens, under either scale, and where
// it was is what is saved again.
TEST_F(ScaleTest, TheFloatingWindowsPlaceIsKeptInTheScreensPixels) {
    const QPoint place(1144, 200);
    WriteSettings("Minimize=0\nSmallWindow=1\nleft=1144\ntop=200\n");
    for (const char* factor : {"2", "1"}) {
        SCOPED_TRACE(std::string("QT_SCALE_FACTOR=") + factor);
        Program program(x, Scaled(factor));
        ASSERT_TRUE(program.WaitForMainWindow()) << program.Stderr();
        const WindowId floating = program.WaitForFloatingWindow();
        ASSERT_NE(floating, 0u) << "no floating window is shown";
        EXPECT_TRUE(WaitUntil([&] { return AbsoluteTopLeft(x, floating) == place; }))
            << "at " << AbsoluteTopLeft(x, floating).x() << "," << AbsoluteTopLeft(x, floating).y();
        ASSERT_NO_FATAL_FAILURE(End(program));
        const std::string saved = ReadFile(SettingsFile());
        EXPECT_NE(saved.find("left=1144\n"), std::string::npos) << saved;
        EXPECT_NE(saved.find("top=200\n"), std::string::npos) << saved;
    }
}

}  // namespace
}  // namespace e2e
