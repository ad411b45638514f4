// Colour texts: the "#RRGGBB" byte strings that travel between the clipboard, the slots and the
// editor fields, and the arithmetic between them and red/green/blue components.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace colour {

// Every character a colour text may contain; also what the hex-only edit lets through.
inline constexpr std::string_view kColorTextChars = "abcdefABCDEF0123456789#";

// A packed colour: red in the lowest byte, then green, then blue; the top byte is 0.
using PackedColor = std::uint32_t;

struct Components {
    int r = 0;
    int g = 0;
    int b = 0;
    friend bool operator==(const Components&, const Components&) = default;
};

bool IsColorTextChar(char c);

// Seven bytes: kept when it starts with '#'. Six bytes: '#' is prepended unless a '#' occurs in
// it. Anything else is rejected.
std::optional<std::string> NormalizeColorText(std::string_view text);

bool HasOnlyColorTextChars(std::string_view text);

// The text without the spaces, tabs, carriage returns and line feeds at either end: a line
// copied from a terminal or an editor carries its line break along.
std::string_view TrimLineSpace(std::string_view text);

// Reads the pairs at bytes 1-2, 3-4 and 5-6 as hex numbers; a pair ends at its first non-hex
// byte or at the end of the text, so short or damaged texts give partial values, never garbage.
// Six bare hex digits (what the hex field holds when the '#' was left out) read from byte 0.
Components ParseComponents(std::string_view text);

// Whether two colour texts stand for the same colour: equal bytes, or both a whole colour
// ("#RRGGBB" or the six digits alone) with the same digits in whatever letter case. Texts that
// are no whole colour (a half-typed hex field) match only themselves.
bool SameColor(std::string_view a, std::string_view b);

PackedColor PackColor(int r, int g, int b);
Components UnpackColor(PackedColor packed);

// Two upper-case hex digits for the decimal text of a component field: empty gives "00",
// the leading digits are read, above 255 gives "FF". Leading signs or letters (which only a
// paste can put into a field) read as no digits, so the result always is two hex digits.
std::string ComponentFieldToHex(std::string_view fieldText);

// The value a component field stands for: its leading digits, limited to 0..255.
int ComponentFieldValue(std::string_view fieldText);

std::string ComposeColorText(std::string_view rText, std::string_view gText,
                             std::string_view bText);

// "#RRGGBB" in upper case from the three low bytes of a packed colour.
std::string ColorTextFromPacked(PackedColor packed);

}  // namespace colour
