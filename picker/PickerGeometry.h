// Where the floating window goes and what its magnifier reads: plain rectangle arithmetic, apart
// from the window so that it can be checked without a display.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window of `window`'s size goes when it was saved at `window`'s top-left: there, unless
// less than half of it lies on the screens' available areas; then onto the area it overlaps most
// (or the one nearest to it), as close to the saved place as fits.
QPoint PlaceOnScreen(const QRect& window, const QList<QRect>& areas);

// A screen as Qt's scaling maps it: its place in Qt's (logical) coordinates, and how many device
// pixels a logical one is. Qt keeps each screen's top-left corner at the same coordinates in both
// and scales from there.
struct SScreenScale {
    QRect logical;
    double ratio = 1;
};

// The same point in the window system's pixels and in Qt's, by the screen it lies on (the
// nearest one when it lies on none). The saved place of the floating window is in the window
// system's pixels, so it stays where it was when the scale changes between runs.
QPoint ToDevicePixels(QPoint logical, const QList<SScreenScale>& screens);
QPoint FromDevicePixels(QPoint device, const QList<SScreenScale>& screens);

// The screen pixels a swatch of `swatch` shows around `pointer`: a quarter of its size each way,
// so each pixel is drawn four times as large, with the pointer's pixel at an eighth.
QRect MagnifierSource(QPoint pointer, QSize swatch);
