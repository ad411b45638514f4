/*
 * Tells a clipboard's own changes from copies of the other side by comparing text hashes, first
 * with what that side holds now, then with its recent own changes.
 */
#include "colour/ClipboardMirrors.h"

#include <algorithm>
#include <functional>

namespace colour {

bool CClipboardMirrors::IsNew(Side side, std::string_view text, Clock::time_point now) {
    const std::size_t hash = std::hash<std::string_view>{}(text);
    SSide& self = Of(side);
    const SSide& other = Other(side);
    // Stored before either test, so even a copy updates what the other side is later compared
    // with.
    self.now = hash;
    if (other.now == hash) return false;
    const bool copied = std::any_of(other.recent.begin(), other.recent.end(), [&](const SSeen& s) {
        return s.hash == hash && now - s.when <= kBridgeDelay;
    });
    if (copied) return false;
    Remember(self, hash, now);
    return true;
}

void CClipboardMirrors::Joined(Side side, std::string_view text, Clock::time_point now) {
    SSide& self = Of(side);
    self.now = std::hash<std::string_view>{}(text);
    Remember(self, *self.now, now);
}

void CClipboardMirrors::Remember(SSide& side, std::size_t hash, Clock::time_point now) {
    side.recent.push_back({hash, now});
    // Oldest entries sit in front; the one just added has age zero, so the deque never empties
    // here.
    while (side.recent.size() > kRecentCount || now - side.recent.front().when > kBridgeDelay)
        side.recent.pop_front();
}

}  // namespace colour
