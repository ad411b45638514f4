// The token a starter or a tray host hands over so that a window may take the focus: a
// compositor's activation token or an X11 startup notification id. It travels in a request line
// of the single instance, a window property and a startup notification message, so only the
// shape they are handed out in is taken: 1 to kMaxActivationToken bytes of printable ASCII
// other than space.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

inline constexpr std::size_t kMaxActivationToken = 200;

inline bool IsActivationToken(std::string_view token) {
    return !token.empty() && token.size() <= kMaxActivationToken &&
           std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c <= '~'; });
}
