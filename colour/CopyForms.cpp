#include "colour/CopyForms.h"

#include <algorithm>

namespace colour {
namespace {

int Clamp(int v) {
    return std::clamp(v, 0, 255);
}

// num / den rounded to the nearest whole number, halves up; num >= 0, den > 0.
int RoundedQuotient(long num, long den) {
    return static_cast<int>((2 * num + den) / (2 * den));
}

}  // namespace

Hsl HslFromComponents(const Components& c) {
    // Reckoned in whole numbers throughout: the halves (a hue of 359.5 degrees, a saturation of
    // 2.5 %) fall exactly where a floating-point sum could land on either side of them.
    const int r = Clamp(c.r);
    const int g = Clamp(c.g);
    const int b = Clamp(c.b);
    const int max = std::max({r, g, b});
    const int min = std::min({r, g, b});
    const int d = max - min;
    const int sum = max + min;
    Hsl out;
    // Lightness is sum / 510 of the whole; in percent 100 * sum / 510.
    out.l = RoundedQuotient(100L * sum, 510);
    if (d == 0) return out;
    // Saturation is d / (1 - |2L - 1|) with both on the 0..255 scale.
    out.s = RoundedQuotient(100L * d, 255 - std::abs(sum - 255));
    // Hue in sixtieths of d: 60 * (sector + fraction), made positive before rounding.
    long hue60;  // hue * d
    if (max == r) {
        hue60 = 60L * (g - b);
        if (hue60 < 0) hue60 += 360L * d;
    } else if (max == g) {
        hue60 = 60L * (b - r) + 120L * d;
    } else {
        hue60 = 60L * (r - g) + 240L * d;
    }
    out.h = RoundedQuotient(hue60, d) % 360;
    return out;
}

std::string BareHexText(const Components& c) {
    return ColorTextFromPacked(PackColor(Clamp(c.r), Clamp(c.g), Clamp(c.b))).substr(1);
}

std::string CssRgbText(const Components& c) {
    return "rgb(" + std::to_string(Clamp(c.r)) + ", " + std::to_string(Clamp(c.g)) + ", " +
           std::to_string(Clamp(c.b)) + ")";
}

std::string CssHslText(const Components& c) {
    const Hsl hsl = HslFromComponents(c);
    return "hsl(" + std::to_string(hsl.h) + ", " + std::to_string(hsl.s) + "%, " +
           std::to_string(hsl.l) + "%)";
}

std::string SlotTextAs(const Slot& slot, CopyForm form) {
    const Components c{slot.r, slot.g, slot.b};
    switch (form) {
        case CopyForm::Text:
            return slot.text;
        case CopyForm::BareHex:
            return BareHexText(c);
        case CopyForm::Rgb:
            return CssRgbText(c);
        case CopyForm::Hsl:
            return CssHslText(c);
    }
    return slot.text;
}

}  // namespace colour
