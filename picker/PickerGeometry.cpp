/*
 * Works out where the picker window may stand, which pixels the magnifier reads, and how positions
 * convert between logical and device pixels. Both conversions take one path: ScreenOf finds the
 * screen holding the point, or the nearest, and Scaled stretches the point's offset from that
 * screen's origin. Nothing is kept between calls.
 */
#include "picker/PickerGeometry.h"

#include <algorithm>

namespace {

qint64 Area(const QRect& r) {
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}

// How far p lies from r, squared; 0 inside.
qint64 DistanceSquared(QPoint p, const QRect& r) {
    const qint64 dx = std::max({r.left() - p.x(), 0, p.x() - r.right()});
    const qint64 dy = std::max({r.top() - p.y(), 0, p.y() - r.bottom()});
    return dx * dx + dy * dy;
}

// The screen a point lies on, or the nearest; each screen's rectangle by `rect`.
template <typename Rect>
const SScreenScale* ScreenOf(QPoint p, const QList<SScreenScale>& screens, Rect rect) {
    const SScreenScale* best = nullptr;
    qint64 nearest = 0;
    for (const SScreenScale& s : screens) {
        const qint64 d = DistanceSquared(p, rect(s));
        if (!best || d < nearest) {
            best = &s;
            nearest = d;
        }
    }
    return best;
}

// Only the size is scaled. The origin stays the logical one, the fixed point of Scaled, so both
// directions agree on it.
QRect DeviceRect(const SScreenScale& s) {
    return {s.logical.topLeft(), (QSizeF(s.logical.size()) * s.ratio).toSize()};
}

QPoint Scaled(QPoint p, QPoint origin, double factor) {
    return origin + (QPointF(p - origin) * factor).toPoint();
}

// The start of a span of `length` as close to `start` as keeps it within [low, low + room);
// at `low` when it is longer than the room.
int Clamp(int start, int length, int low, int room) {
    // The outer max makes `low` win when the span is too long.
    return std::max(low, std::min(start, low + room - length));
}

}  // namespace

QPoint PlaceOnScreen(const QRect& window, const QList<QRect>& areas) {
    if (areas.isEmpty()) return window.topLeft();
    qint64 visible = 0;
    const QRect* best = &areas.front();
    qint64 bestOverlap = -1;
    for (const QRect& a : areas) {
        const qint64 overlap = Area(a.intersected(window));
        visible += overlap;
        if (overlap > bestOverlap ||
            (overlap == 0 && bestOverlap == 0 &&
             DistanceSquared(window.center(), a) < DistanceSquared(window.center(), *best))) {
            best = &a;
            bestOverlap = overlap;
        }
    }
    // A window at least half visible, summed over the areas, stays put. One 100x40 at (1900, 500)
    // on a 1920x1080 area shows 800 of 4000 pixels, so it moves to x = 1820.
    if (2 * visible >= Area(window)) return window.topLeft();
    return {Clamp(window.x(), window.width(), best->x(), best->width()),
            Clamp(window.y(), window.height(), best->y(), best->height())};
}

QRect MagnifierSource(QPoint pointer, QSize swatch) {
    const int w = swatch.width();
    const int h = swatch.height();
    // The pointer's pixel must lie inside, since SMagnifierFrames::Read looks it up there: a
    // 64-wide swatch with the pointer at x = 100 reads 92 to 107.
    return QRect(pointer.x() - w / 8, pointer.y() - h / 8, std::max(1, w / 4), std::max(1, h / 4));
}

QPoint ToDevicePixels(QPoint logical, const QList<SScreenScale>& screens) {
    const SScreenScale* s =
        ScreenOf(logical, screens, [](const SScreenScale& x) { return x.logical; });
    return s && s->ratio > 0 ? Scaled(logical, s->logical.topLeft(), s->ratio) : logical;
}

QPoint FromDevicePixels(QPoint device, const QList<SScreenScale>& screens) {
    const SScreenScale* s = ScreenOf(device, screens, DeviceRect);
    // The ratio check also keeps the division from zero.
    return s && s->ratio > 0 ? Scaled(device, s->logical.topLeft(), 1 / s->ratio) : device;
}
