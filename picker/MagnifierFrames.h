// What the magnifier last read and the colour it last showed, for the thread that shows the
// frames (see picker/PickerLiveView.h).
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <optional>
#include <string>

#include "colour/ColorText.h"
#include "platform/Screen.h"

// The magnifier shows at most one frame a period; a move within a period of the last frame is
// shown at the period's end.
inline constexpr int kMagnifierPeriodMs = 10;

struct SMagnifierFrames {
    QPoint last{0, 0};
    QImage image;              // the pixels around the pointer, reused at every frame
    QElapsedTimer sinceFrame;  // since the last frame was shown
    colour::PackedColor color = 0;
    std::string text;  // empty until a colour other than black has been read
    // Reads the square around p, unless the last frame was read there: a still pointer
    // costs nothing, even if the screen changed. The colour under p; none when nothing
    // was read.
    std::optional<colour::PackedColor> Read(IScreen& screen, QPoint p, QSize swatch);
    // Whether color is not the last one; the text follows it.
    bool Take(colour::PackedColor color);
};
