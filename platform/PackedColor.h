// Packed colours (red in the lowest byte) to and from Qt's colours. The byte order is the
// easiest thing to get wrong when painting a slot, so it is written down once.
#pragma once

#include <QColor>

#include "colour/ColorText.h"

inline QColor ToQColor(colour::PackedColor c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

inline colour::PackedColor ToPacked(const QColor& c) {
    return colour::PackColor(c.red(), c.green(), c.blue());
}
