// Two clipboards that a bridge keeps alike, each watched on its own, seen as one: a change on
// one side that the bridge then copies to the other is one change, not two.
//
// The bridge tells nobody that a change is its copy, and it copies late as often as at once: a
// change may be carried over only when the focus moves, seconds or minutes after it was made, and
// again at each later move. So a change is taken for the bridge's copy when its text is what the
// other side holds now, or what the other side held a moment ago, for copies that arrive after a
// newer change has overtaken them. The price is small: copying on purpose, on one side, exactly
// what the other side holds is not seen as new either, and it brings in nothing new anyway.
//
// Of each text only a hash is kept.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string_view>

namespace colour {

class CClipboardMirrors {
public:
    enum class Side { First, Second };
    using Clock = std::chrono::steady_clock;

    // How long a change of one side may take to show up on the other through the bridge while it
    // is overtaken by newer changes.
    static constexpr std::chrono::milliseconds kBridgeDelay{1000};

    // Tells of a change of side's clipboard to text at now, and whether it is a change of its
    // own (true) or the bridge's copy of the other side.
    bool IsNew(Side side, std::string_view text, Clock::time_point now);
    // What side held when its watch began: never new itself, and its copy on the other side is
    // no change either.
    void Joined(Side side, std::string_view text, Clock::time_point now);

private:
    struct SSeen {
        std::size_t hash = 0;
        Clock::time_point when;
    };
    struct SSide {
        std::optional<std::size_t> now;  // what it holds, as far as we know
        std::deque<SSeen> recent;        // its own changes of the last kBridgeDelay
    };
    // Enough for every change a person or a burst can make within kBridgeDelay that is still
    // read to its end: newer changes supersede the reads of older ones.
    static constexpr std::size_t kRecentCount = 16;

    SSide& Of(Side side) { return m_sides[side == Side::First ? 0 : 1]; }
    SSide& Other(Side side) { return m_sides[side == Side::First ? 1 : 0]; }
    void Remember(SSide& side, std::size_t hash, Clock::time_point now);

    std::array<SSide, 2> m_sides;
};

}  // namespace colour
