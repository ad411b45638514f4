/*
 * Replays short histories of clipboard changes on two sides and checks which of them
 * CClipboardMirrors takes for new and which for the bridge's copy of the other side's text. The
 * changes of one history go in order through one mirrors object, since an answer can depend on
 * what came before. Changes found at joining are only handed to Joined; the others are judged by
 * IsNew. Times are passed in as offsets, so minutes go by without waiting.
 */
#include "colour/ClipboardMirrors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace colour;
using namespace std::chrono_literals;

namespace {

using Side = CClipboardMirrors::Side;
constexpr Side kX11 = Side::First;
constexpr Side kWayland = Side::Second;

// One change as a watcher sees it: on which side, when, with what text, and whether it is to
// be taken for a change of its own. A joining change is the one found when a watch began.
struct SChange {
    Side side;
    std::chrono::milliseconds at;
    std::string text;
    // Read only when joining is false; a joining row's value is never compared.
    bool isNew;
    bool joining = false;
};

struct SCase {
    const char* what;
    std::vector<SChange> changes;
};

}  // namespace

TEST(ClipboardMirrors, TheBridgesCopiesAreNoChangesAndEveryOtherChangeIs) {
    // How long ago a text was replaced matters. X11 gets #111111 at 20 ms, 10 ms after Wayland
    // moved on to #222222, and it still counts as a copy; at 4 s, two seconds after the
    // replacement, the same text is new.
    const SCase cases[] = {
        {"a Wayland copy, and the bridge's copy of it to X11 a moment later",
         {{kWayland, 0ms, "#112233", true}, {kX11, 5ms, "#112233", false}}},
        {"an X11 copy, and the bridge's copy of it to Wayland",
         {{kX11, 0ms, "#112233", true}, {kWayland, 5ms, "#112233", false}}},
        {"the bridge hands the latest copy over at each focus change, minutes after",
         {{kWayland, 0ms, "#112233", true},
          {kX11, 60s, "", true},
          {kX11, 120s, "#112233", false},
          {kX11, 180s, "", true},
          {kX11, 240s, "#112233", false}}},
        {"copies that newer ones overtake on their way through the bridge",
         {{kWayland, 0ms, "#111111", true},
          {kWayland, 10ms, "#222222", true},
          {kX11, 20ms, "#111111", false},
          {kWayland, 30ms, "#333333", true},
          {kX11, 40ms, "#222222", false},
          {kX11, 50ms, "#333333", false}}},
        {"a text the other side held long ago and no longer holds is new",
         {{kWayland, 0ms, "#111111", true},
          {kWayland, 2s, "#222222", true},
          {kX11, 4s, "#111111", true}}},
        {"the same text copied again on one side is new each time",
         {{kWayland, 0ms, "#111111", true}, {kWayland, 10ms, "#111111", true}}},
        {"what one side held at joining, handed over by the bridge later, is no change",
         {{kWayland, 0ms, "#ABCDEF", false, true},
          {kX11, 30s, "#ABCDEF", false},
          {kX11, 31s, "#123456", true}}},
        {"each side's latest change is what the other's copies are told by",
         {{kWayland, 0ms, "#111111", true},
          {kX11, 5ms, "#111111", false},
          {kX11, 10s, "#222222", true},
          {kWayland, 10'005ms, "#222222", false},
          {kWayland, 20s, "#111111", true}}},
    };
    for (const SCase& c : cases) {
        // Fresh for each case: #111111 and #112233 recur, and an earlier case's history could
        // change the answers.
        CClipboardMirrors mirrors;
        const auto start = CClipboardMirrors::Clock::now();
        for (const SChange& change : c.changes) {
            if (change.joining) {
                mirrors.Joined(change.side, change.text, start + change.at);
                continue;
            }
            EXPECT_EQ(mirrors.IsNew(change.side, change.text, start + change.at), change.isNew)
                << c.what << ": \"" << change.text << "\" at " << change.at.count() << " ms";
        }
    }
}
