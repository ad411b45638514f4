// What a window brought up by a second start or a tray host's click tells the window manager:
// the time in the startup id it came with, and the startup notification message that ends the
// starter's sequence.
#include <gtest/gtest.h>

#include "platform/x11/X11WindowHints.h"

namespace {

TEST(WindowActivation, TheStartupIdsTimeIsTheActivationsTime) {
    const struct {
        const char* id;
        std::uint32_t time;
    } cases[] = {
        {"gnome-shell/tintpost/4123-0-host_TIME1234567", 1234567},
        {"xdotool_TIME0", 0},
        {"launcher-17_TIME", 0},      // no number
        {"launcher-17_TIME12x", 12},  // what follows the number is not read
        {"a_TIME5_TIME99", 99},       // the last mark
        {"_TIME99999999999", 0},      // beyond 32 bits: no time, rather than a wrong one
        {"2a7e6b0c-ef19-4a8f-9d57-1b2c3d4e5f60", 0},  // a Wayland activation token has none
        {"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(CX11WindowHints::TimeOfStartupId(c.id), c.time);
    }
}

TEST(WindowActivation, TheRemoveMessageQuotesWhatItMust) {
    const struct {
        const char* id;
        const char* message;
    } cases[] = {
        {"host-1_TIME42", "remove: ID=host-1_TIME42"},
        {R"(a"b)", R"(remove: ID="a\"b")"},
        {R"(a\b)", R"(remove: ID="a\\b")"},
        {"a b", R"(remove: ID="a b")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(CX11WindowHints::RemoveMessage(c.id), c.message);
    }
}

}  // namespace
