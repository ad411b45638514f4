// A pick that can't start, with the main window hidden in the tray as it usually is: the
// program runs as in a Wayland session (through XWayland, here an Xvfb of the test's own) whose
// session bus offers no desktop portal, so its picker is refused. Where the user asked for the
// pick, beside the floating window, a tip says why; so does one notification on the session
// bus's notification server (the tests' own), with the program's name and icon.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/Harness.h"
#include "res/Resource.h"

namespace e2e {
namespace {

// The Notify calls the server was sent, one line each (tools/NotificationServer).
std::vector<std::string> Notifications(const XServer& x) {
    std::vector<std::string> calls;
    std::stringstream lines(ReadFile(x.LogPath("notified")));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Notify ", 0) == 0) calls.push_back(line.substr(7));
    return calls;
}

TEST(PickRefusal, WithTheMainWindowHiddenTheTipAndOneNotificationSayWhy) {
    XServer x;
    ASSERT_TRUE(x.StartWindowManager());
    ASSERT_TRUE(x.StartTrayHost());
    ASSERT_TRUE(x.StartSessionBus());
    x.StartClient({TINTPOST_NOTIFICATION_SERVER, x.LogPath("notified").string()},
                  "notification-server");
    ASSERT_TRUE(WaitUntil([&] { return x.BusHasName("org.freedesktop.Notifications"); }))
        << "the notification server did not start";
    const std::filesystem::path dir = x.Home().ConfigHome() / "Tintpost";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "settings") << "Minimize=1\nSmallWindow=1\n";
    Program program(x, ProgramStart{.env = {{"XDG_SESSION_TYPE", "wayland"}}});
    ASSERT_TRUE(program.WaitForMainWindow(15s, false)) << program.Stderr();
    const WindowId floating = program.WaitForFloatingWindow();
    ASSERT_NE(floating, 0u) << "no floating window is shown";
    ASSERT_TRUE(WaitUntil([&] { return x.TrayIconWindow() != 0; })) << "no tray icon";
    ASSERT_FALSE(x.IsViewable(program.Window())) << "the main window is not hidden";
    EXPECT_TRUE(x.MenuWindows().empty());

    const QRect window = x.WindowGeometry(floating);
    // Qt's tip: override-redirect, far wider than the floating window, just under it.
    const auto tip = [&] {
        for (WindowId w : x.MenuWindows()) {
            const QRect r = x.WindowGeometry(w);
            if (r.width() > 2 * window.width() && r.top() > window.bottom() &&
                r.top() < window.bottom() + window.height() && r.left() < window.right())
                return true;
        }
        return false;
    };
    ASSERT_TRUE(x.Click(floating, PickerControlRect(IDC_PICK).center()));
    ASSERT_TRUE(WaitUntil([&] { return Notifications(x).size() == 1; })) << "no notification\n"
                                                                         << program.Stderr();
    EXPECT_TRUE(WaitUntil(tip)) << "no tip beside the floating window";
    const std::string app_id = TINTPOST_APP_ID;
    EXPECT_EQ(Notifications(x).at(0),
              "Tintpost\t0\t" + app_id +
                  "\t无法取色：桌面没有提供取色服务（xdg-desktop-portal）\t\t" + app_id);
    EXPECT_FALSE(x.IsViewable(program.Window()));

    // Another refusal replaces the notification rather than adding one beside it.
    ASSERT_TRUE(x.Click(floating, PickerControlRect(IDC_PICK).center()));
    ASSERT_TRUE(WaitUntil([&] { return Notifications(x).size() == 2; }));
    EXPECT_EQ(Notifications(x).at(1).substr(0, 11), "Tintpost\t1\t");
    EXPECT_EQ(Notifications(x).size(), 2u);
}

}  // namespace
}  // namespace e2e
