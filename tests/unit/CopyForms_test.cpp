#include "colour/CopyForms.h"

#include <gtest/gtest.h>

using namespace colour;

// Each colour sits where a form rounds at an edge: hues half a degree off a whole one (359.5
// wraps to 0), lightness just either side of half a percent from black and white, saturations
// of exactly x.5 %.
TEST(CopyForms, EveryFormOfColoursThatRoundAtTheEdges) {
    struct Case {
        Components c;
        const char* bare;
        const char* rgb;
        const char* hsl;
    };
    const Case cases[] = {
        {{120, 0, 1}, "780001", "rgb(120, 0, 1)", "hsl(0, 100%, 24%)"},         // hue 359.5
        {{120, 1, 0}, "780100", "rgb(120, 1, 0)", "hsl(1, 100%, 24%)"},         // hue 0.5
        {{1, 120, 0}, "017800", "rgb(1, 120, 0)", "hsl(120, 100%, 24%)"},       // hue 119.5
        {{1, 0, 0}, "010000", "rgb(1, 0, 0)", "hsl(0, 100%, 0%)"},              // lightness 0.2 %
        {{2, 1, 1}, "020101", "rgb(2, 1, 1)", "hsl(0, 33%, 1%)"},               // lightness 0.59 %
        {{254, 253, 253}, "FEFDFD", "rgb(254, 253, 253)", "hsl(0, 33%, 99%)"},  // 99.41 %
        {{255, 254, 254}, "FFFEFE", "rgb(255, 254, 254)", "hsl(0, 100%, 100%)"},  // 99.8 %
        {{41, 39, 39}, "292727", "rgb(41, 39, 39)", "hsl(0, 3%, 16%)"},  // saturation 2.5 %
        {{9, 7, 7}, "090707", "rgb(9, 7, 7)", "hsl(0, 13%, 3%)"},        // saturation 12.5 %
        {{0, 0, 0}, "000000", "rgb(0, 0, 0)", "hsl(0, 0%, 0%)"},
        {{255, 255, 255}, "FFFFFF", "rgb(255, 255, 255)", "hsl(0, 0%, 100%)"},
        {{128, 128, 128}, "808080", "rgb(128, 128, 128)", "hsl(0, 0%, 50%)"},
        {{171, 205, 239}, "ABCDEF", "rgb(171, 205, 239)", "hsl(210, 68%, 80%)"},
        {{0, 0, 255}, "0000FF", "rgb(0, 0, 255)", "hsl(240, 100%, 50%)"},
        {{121, 0, 120}, "790078", "rgb(121, 0, 120)", "hsl(300, 100%, 24%)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rgb);
        EXPECT_EQ(BareHexText(k.c), k.bare);
        EXPECT_EQ(CssRgbText(k.c), k.rgb);
        EXPECT_EQ(CssHslText(k.c), k.hsl);
    }
}

TEST(CopyForms, HueStaysInZeroTo359AndGreysHaveNoneOverTheWholeCube) {
    for (int r = 0; r < 256; r += 3) {
        for (int g = 0; g < 256; g += 5) {
            for (int b = 0; b < 256; b += 7) {
                const Hsl hsl = HslFromComponents({r, g, b});
                ASSERT_GE(hsl.h, 0);
                ASSERT_LT(hsl.h, 360);
                ASSERT_GE(hsl.s, 0);
                ASSERT_LE(hsl.s, 100);
                ASSERT_GE(hsl.l, 0);
                ASSERT_LE(hsl.l, 100);
                if (r == g && g == b) {
                    ASSERT_EQ(hsl, (Hsl{0, 0, hsl.l}));
                }
            }
        }
    }
}

// The slot's own text goes as it stands, however it was typed; the other forms are made from the
// colour it shows.
TEST(CopyForms, TheTextFormIsTheSlotsTextAndTheOthersItsColour) {
    Slot slot;
    slot.text = "#12#456";
    slot.r = 18;
    slot.g = 0;
    slot.b = 86;
    EXPECT_EQ(SlotTextAs(slot, CopyForm::Text), "#12#456");
    EXPECT_EQ(SlotTextAs(slot, CopyForm::BareHex), "120056");
    EXPECT_EQ(SlotTextAs(slot, CopyForm::Rgb), "rgb(18, 0, 86)");
    EXPECT_EQ(SlotTextAs(slot, CopyForm::Hsl), "hsl(253, 100%, 17%)");
}
