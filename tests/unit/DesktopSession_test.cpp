// The session's choice of Qt's platform and of the picking back-end, and the portal's colour
// as the picker takes it.
#include "platform/freedesktop/DesktopSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/freedesktop/PortalPicker.h"

namespace {

TEST(DesktopSession, AWaylandSessionRunsOnXcbAndPicksThroughThePortal) {
    const struct {
        const char* name;
        SSessionEnv env;
        bool wayland;
        const char* platform;
        bool forced;
    } cases[] = {
        {"X11", {"", "x11", ""}, false, "", false},
        {"X11, platform asked for", {"", "", "xcb"}, false, "xcb", false},
        {"Wayland by its socket", {"wayland-0", "", ""}, true, "xcb", true},
        {"Wayland by the session type", {"", "wayland", ""}, true, "xcb", true},
        // Qt on Wayland would leave the program without its X11 clipboard watcher.
        {"Wayland asked for", {"wayland-0", "wayland", "wayland"}, true, "xcb", true},
        {"Wayland asked for with a fallback", {"wayland-0", "", "wayland;xcb"}, true, "xcb", true},
        // Another platform is the user's (or a test's) business.
        {"offscreen in Wayland", {"wayland-0", "", "offscreen"}, true, "offscreen", false},
        {"xcb with options in Wayland", {"wayland-0", "", "xcb:foo"}, true, "xcb:foo", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SSessionChoice choice = ChooseSession(c.env);
        EXPECT_EQ(choice.wayland, c.wayland);
        EXPECT_EQ(choice.qpaPlatform, c.platform);
        EXPECT_EQ(choice.forcedXcb, c.forced);
        EXPECT_EQ(choice.picking, c.wayland ? PickingBackend::Portal : PickingBackend::X11Grab);
    }
}

TEST(PortalColour, ComponentsFromZeroToOneBecomeBytesAndNothingElseSlipsThrough) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double r, g, b;
        std::optional<QRgb> expected;
    } cases[] = {
        {0x12 / 255.0, 0xAB / 255.0, 0x56 / 255.0, qRgb(0x12, 0xAB, 0x56)},
        {0.0, 1.0, 0.5, qRgb(0, 255, 128)},
        {0.0019, 0.998, 0.0021, qRgb(0, 254, 1)},  // rounded, not cut off
        {-0.5, 1.5, inf, qRgb(0, 255, 255)},
        {-inf, 0.0, 0.0, qRgb(0, 0, 0)},
        {nan, 0.0, 0.0, std::nullopt},
        {0.0, 0.0, nan, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PortalColour(c.r, c.g, c.b), c.expected) << c.r << " " << c.g << " " << c.b;
    }
}

}  // namespace
