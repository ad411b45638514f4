// The forms a slot's colour can be copied in besides its own text: the six hex digits alone and
// the CSS functions rgb() and hsl(), as stylesheets and code ask for them.
#pragma once

#include <array>
#include <string>

#include "colour/ColorText.h"
#include "colour/SlotTable.h"

namespace colour {

enum class CopyForm {
    Text,     // the slot's text as it stands, what a click on its colour button copies
    BareHex,  // "RRGGBB"
    Rgb,      // "rgb(r, g, b)"
    Hsl,      // "hsl(h, s%, l%)"
};

inline constexpr std::array<CopyForm, 4> kCopyForms{CopyForm::Text, CopyForm::BareHex,
                                                    CopyForm::Rgb, CopyForm::Hsl};

// Hue in whole degrees (0..359), saturation and lightness in whole percent, each rounded to the
// nearest with halves up as CSS rounds them; a grey has hue 0 and saturation 0.
struct Hsl {
    int h = 0;
    int s = 0;
    int l = 0;
    friend bool operator==(const Hsl&, const Hsl&) = default;
};

Hsl HslFromComponents(const Components& c);

std::string BareHexText(const Components& c);
std::string CssRgbText(const Components& c);
std::string CssHslText(const Components& c);

// The text that copying the slot in that form puts on the clipboard.
std::string SlotTextAs(const Slot& slot, CopyForm form);

}  // namespace colour
