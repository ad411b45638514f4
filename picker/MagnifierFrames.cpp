#include "picker/MagnifierFrames.h"

#include <QColor>

#include "picker/PickerGeometry.h"
#include "platform/PackedColor.h"

std::optional<colour::PackedColor> SMagnifierFrames::Read(IScreen& screen, QPoint p, QSize swatch) {
    if (p == last) return std::nullopt;
    last = p;
    const QRect source = MagnifierSource(p, swatch);
    if (!screen.ReadRect(source, image)) return std::nullopt;
    sinceFrame.start();
    return ToPacked(QColor(image.pixel(p - source.topLeft())));
}

// The text and the caption change only with the colour: until a colour other than black has
// been read, the text stays empty.
bool SMagnifierFrames::Take(colour::PackedColor c) {
    if (c == color) return false;
    color = c;
    text = colour::ColorTextFromPacked(c);
    return true;
}
