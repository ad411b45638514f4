#include "colour/ColorText.h"

#include <algorithm>
#include <cstdio>

namespace colour {
namespace {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// strtol(pair, nullptr, 16) restricted to the pair's two bytes.
int ParseHexPair(std::string_view text, std::size_t pos) {
    // Stays 0 when pos lies past the end or the first byte is no hex digit; "1G" gives 1, not 16.
    int value = 0;
    for (std::size_t i = pos; i < pos + 2 && i < text.size(); ++i) {
        const int digit = HexDigitValue(text[i]);
        if (digit < 0) break;
        value = value * 16 + digit;
    }
    return value;
}

bool IsHexDigit(char c) {
    return HexDigitValue(c) >= 0;
}

// The six digits of a whole colour, with or without its '#'; empty for anything else.
std::string_view WholeColorDigits(std::string_view text) {
    if (text.size() == 7 && text[0] == '#') text.remove_prefix(1);
    if (text.size() != 6 || !std::all_of(text.begin(), text.end(), IsHexDigit)) return {};
    return text;
}

char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// atoi: leading decimal digits after optional white space and sign.
long LeadingDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Capping at each step keeps a long run of digits from overflowing, since value * 10 + 9
        // never exceeds 10,000,009. The cap is far above 255, so ComponentFieldValue's result is
        // unaffected.
        value = std::min<long>(value * 10 + (text[i] - '0'), 1'000'000);
    }
    return negative ? -value : value;
}

}  // namespace

bool IsColorTextChar(char c) {
    return c != '\0' && kColorTextChars.find(c) != std::string_view::npos;
}

std::optional<std::string> NormalizeColorText(std::string_view text) {
    if (text.size() == 7) {
        // Only length and '#' are tested here, so "#GGGGGG" passes; InsertValue follows up with
        // HasOnlyColorTextChars.
        if (text[0] != '#') return std::nullopt;
        return std::string(text);
    }
    if (text.size() == 6) {
        if (text.find('#') != std::string_view::npos) return std::nullopt;
        return "#" + std::string(text);
    }
    return std::nullopt;
}

bool HasOnlyColorTextChars(std::string_view text) {
    return std::all_of(text.begin(), text.end(), IsColorTextChar);
}

std::string_view TrimLineSpace(std::string_view text) {
    constexpr std::string_view kLineSpace = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kLineSpace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kLineSpace) - first + 1);
}

Components ParseComponents(std::string_view text) {
    // Six bare digits are a whole colour; any other text is read past its first byte, the '#'.
    const std::size_t first = text.size() == 6 && !WholeColorDigits(text).empty() ? 0 : 1;
    return {ParseHexPair(text, first), ParseHexPair(text, first + 2),
            ParseHexPair(text, first + 4)};
}

bool SameColor(std::string_view a, std::string_view b) {
    if (a == b) return true;
    const std::string_view da = WholeColorDigits(a);
    const std::string_view db = WholeColorDigits(b);
    // Without this, two different texts that are no whole colour would compare as two empty ranges
    // and count as equal.
    if (da.empty() || db.empty()) return false;
    return std::equal(da.begin(), da.end(), db.begin(),
                      [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

PackedColor PackColor(int r, int g, int b) {
    // For 255, 128, 0 this gives (0 * 256 + 128) * 256 + 255 = 33023, or 0x0080FF.
    return (static_cast<PackedColor>(b) * 256 + static_cast<PackedColor>(g)) * 256 +
           static_cast<PackedColor>(r);
}

Components UnpackColor(PackedColor packed) {
    const auto b = static_cast<int>(packed >> 16);
    // Blue is taken off first, then green, so what remains is red: 33023 gives 0, 128 and 255.
    const auto g = static_cast<int>((packed - static_cast<PackedColor>(b) * 65536) >> 8);
    const auto r = static_cast<int>(packed - static_cast<PackedColor>(b) * 65536 -
                                    static_cast<PackedColor>(g) * 256);
    return {r, g, b};
}

int ComponentFieldValue(std::string_view fieldText) {
    return static_cast<int>(std::clamp<long>(LeadingDecimal(fieldText), 0, 255));
}

std::string ComponentFieldToHex(std::string_view fieldText) {
    // Two digits and the terminator; this suffices because ComponentFieldValue never exceeds 255.
    char out[3];
    std::snprintf(out, sizeof out, "%02X", ComponentFieldValue(fieldText));
    return out;
}

std::string ComposeColorText(std::string_view rText, std::string_view gText,
                             std::string_view bText) {
    return "#" + ComponentFieldToHex(rText) + ComponentFieldToHex(gText) +
           ComponentFieldToHex(bText);
}

std::string ColorTextFromPacked(PackedColor packed) {
    // Written out by hand: the picker makes one at every pointer move, and a formatted print
    // costs several times as much.
    constexpr char kDigits[] = "0123456789ABCDEF";
    // The fill supplies the leading '#'; the loop overwrites the other six bytes, with i = 1
    // putting green at 3 and 4.
    std::string out(7, '#');
    for (std::size_t i = 0; i < 3; ++i) {
        const unsigned byte = (packed >> (8 * i)) & 0xFFu;
        out[1 + 2 * i] = kDigits[byte >> 4];
        out[2 + 2 * i] = kDigits[byte & 0xFu];
    }
    return out;
}

}  // namespace colour
