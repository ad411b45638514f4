/*
 * Checks the colour text functions against tables of inputs and exact results. Normalising settles
 * the leading '#', the character test judges the bytes, and parsing makes three components even
 * from half-typed text. Packing and the component fields lead back to text in upper-case digits.
 */
#include "colour/ColorText.h"

#include <gtest/gtest.h>

using namespace colour;

TEST(ColorText, NormalizeAcceptsHashFormAndBareDigitsOnly) {
    struct Case {
        const char* in;
        std::optional<std::string> out;
    };
    // Letter case is kept, so "123abc" becomes "#123abc". Seven bytes without a leading '#' are
    // refused, as is a '#' inside six bare ones.
    const Case cases[] = {
        {"FF0000", "#FF0000"},    {"#FF0000", "#FF0000"},    {"123abc", "#123abc"},
        {"ab#def", std::nullopt}, {"0FF0000", std::nullopt}, {"#12#456", "#12#456"},
        {"#GG0000", "#GG0000"},  // the character test, not normalisation, refuses this one
    };
    for (const Case& c : cases) EXPECT_EQ(NormalizeColorText(c.in), c.out) << c.in;
}

TEST(ColorText, TrimLineSpaceTakesSpacesTabsAndLineBreaksOffTheEndsOnly) {
    struct Case {
        std::string_view in;
        std::string_view out;
    };
    const Case cases[] = {
        {"#abcdef\n", "#abcdef"}, {"\r\n\t x y \t\r\n", "x y"}, {"", ""},
        {" \t\r\n", ""},          {"\fab\v", "\fab\v"},         {"a", "a"},
    };
    for (const Case& c : cases) EXPECT_EQ(TrimLineSpace(c.in), c.out) << c.in;
}

TEST(ColorText, CharacterTestAllowsHashAnywhere) {
    EXPECT_TRUE(HasOnlyColorTextChars("#ff00AA"));
    EXPECT_TRUE(HasOnlyColorTextChars("#12#456"));
    EXPECT_FALSE(HasOnlyColorTextChars("#GG0000"));
    EXPECT_FALSE(HasOnlyColorTextChars("#12 456"));
    // The explicit length keeps the zero byte and what follows it. The literal is split because
    // "\0456" would be read as the octal escape \045 and a '6'.
    EXPECT_FALSE(
        HasOnlyColorTextChars(std::string("#12\0"
                                          "456",
                                          7)));
}

TEST(ColorText, ParseComponentsStopsAtNonHexAndAtTheEnd) {
    struct Case {
        const char* in;
        Components out;
    };
    // Pairs sit at fixed places after the first byte: "#12#456" splits into "12", "#4" and "56",
    // giving 18, 0 and 86. A lone digit counts as itself, so the last one in "#ff8" is 8, not 128.
    // "ff800" loses its first 'f' and reads "f8", "00", hence 248, 0, 0.
    const Case cases[] = {
        {"#ABCDEF", {171, 205, 239}},
        {"#12#456", {18, 0, 86}},
        {"#ff8", {255, 8, 0}},
        {"#", {0, 0, 0}},
        {"", {0, 0, 0}},
        {"#1#2#3#", {1, 2, 3}},
        {"#ff80001", {255, 128, 0}},
        // Six bare digits are a whole colour; any other text without its '#' still loses its
        // first byte.
        {"ff8000", {255, 128, 0}},
        {"ABCDEF", {171, 205, 239}},
        {"ff800", {248, 0, 0}},
        {"ff80#0", {248, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseComponents(c.in), c.out) << c.in;
}

TEST(ColorText, SameColorIgnoresCaseOnlyInWholeColours) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"#ABCDEF", "#abcdef", true},
        {"#ABCDEF", "abcdef", true},
        {"#ABCDEF", "#ABCDEE", false},
        {"#abcde", "#ABCDE", false},  // half-typed: only equal bytes match
        {"#abcde", "#abcde", true},
        {"#12#456", "#12#456", true},
        {"", "", true},
        {"#GGGGGG", "#gggggg", false},
        {"#ABCDEF", "#ABCDEF\n", false},
    };
    // Each pair is tried both ways round, since the answer must not depend on which text comes
    // first.
    for (const Case& c : cases) {
        EXPECT_EQ(SameColor(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(SameColor(c.b, c.a), c.same) << c.b << " / " << c.a;
    }
}

TEST(ColorText, PackedColourHasRedInTheLowestByte) {
    EXPECT_EQ(PackColor(255, 0, 0), 255u);
    EXPECT_EQ(PackColor(0, 0, 255), 16711680u);
    EXPECT_EQ(PackColor(128, 0, 128), 8388736u);
    EXPECT_EQ(UnpackColor(PackColor(18, 52, 86)), (Components{18, 52, 86}));
    EXPECT_EQ(ColorTextFromPacked(PackColor(171, 205, 239)), "#ABCDEF");
    // The bytes from the lowest up are 56, 34 and 12, so the text shows them in the reverse of the
    // number's order.
    EXPECT_EQ(ColorTextFromPacked(0xFF123456u), "#563412");  // top byte ignored
}

TEST(ColorText, ComponentFieldToHex) {
    // Fields are decimal: "16" gives "10", and values above 255 stop at "FF", even one too big for
    // 32 bits. Reading ends at the first non-digit, so "12x" gives 12, or "0C".
    const std::pair<const char*, const char*> cases[] = {
        {"", "00"},
        {"0", "00"},
        {"7", "07"},
        {"15", "0F"},
        {"16", "10"},
        {"007", "07"},
        {"200", "C8"},
        {"255", "FF"},
        {"256", "FF"},
        {"999", "FF"},
        // Only a paste can bring these into a field; they must still give two hex digits.
        {"-5", "00"},
        {"x12", "00"},
        {"12x", "0C"},
        {"99999999999999", "FF"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ComponentFieldToHex(in), out) << in;
    EXPECT_EQ(ComposeColorText("255", "", "7"), "#FF0007");
}
