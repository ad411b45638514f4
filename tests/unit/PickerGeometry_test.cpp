// The floating window's placement on the screens and the pixels its magnifier reads.
#include "picker/PickerGeometry.h"

#include <gtest/gtest.h>

namespace {

// A window at least half visible stays where it was saved; otherwise it moves the shortest way
// that puts it wholly inside one area.
TEST(PickerPlacement, ASavedPlaceMostlyOffEveryScreenIsBroughtBack) {
    // With this size the last position that fits on the first screen is (1280 - 60, 1024 - 80) =
    // (1220, 944).
    const QSize s(60, 80);
    const QRect one(0, 0, 1280, 1024);
    // Saved at y = -16, the window shows rows 24 to 63, 40 of its 80, and stays; at -20 it shows
    // 36 and drops to y = 24.
    const QRect panelled(0, 24, 1280, 1000);  // a panel along the top
    // This screen is 56 pixels taller than the first, so (100, 1050) lies on neither; clamping to
    // the screens' common bounding box would give y = 1000 instead of 944.
    const QRect right(1280, 0, 1920, 1080);
    const struct {
        const char* name;
        QList<QRect> areas;
        QPoint saved;
        QPoint placed;
    } cases[] = {
        {"inside", {one}, {300, 200}, {300, 200}},
        {"far above", {one}, {300, -5000}, {300, 0}},
        {"far right", {one}, {5000, 100}, {1220, 100}},
        {"beyond the corner", {one}, {2000, 2000}, {1220, 944}},
        {"a little off the left", {one}, {-20, 100}, {-20, 100}},
        {"mostly off the left", {one}, {-40, 100}, {0, 100}},
        {"half under a panel", {panelled}, {10, -16}, {10, -16}},
        {"mostly under a panel", {panelled}, {10, -20}, {10, 24}},
        {"across two screens", {one, right}, {1250, 500}, {1250, 500}},
        {"off the second screen", {one, right}, {3300, -5000}, {3140, 0}},
        {"under the second screen", {one, right}, {1500, 3000}, {1500, 1000}},
        {"in the gap below the first", {one, right}, {100, 1050}, {100, 944}},
        {"no screens", {}, {300, -5000}, {300, -5000}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlaceOnScreen(QRect(c.saved, s), c.areas), c.placed) << c.name;
    }
}

// Each side is the swatch's divided by four, rounded down but at least 1, and starts half that
// side, again rounded down, before the pointer: 44 gives 11, and 200 - 5 = 195.
TEST(MagnifierSource, AQuarterOfTheSwatchAroundThePointer) {
    const QPoint p(100, 200);
    const struct {
        const char* name;
        QPoint pointer;
        QSize swatch;
        // Not clipped to any screen, so coordinates may be negative.
        QRect source;
    } cases[] = {
        {"the window's own swatch", p, {56, 56}, {93, 193, 14, 14}},
        {"wider than high", p, {56, 44}, {93, 195, 14, 11}},
        {"odd sizes round down", p, {57, 55}, {93, 194, 14, 13}},
        {"even sizes short of a multiple of four", p, {62, 50}, {93, 194, 15, 12}},
        {"four pixels read the pointer's alone", p, {4, 4}, {100, 200, 1, 1}},
        {"fewer than four still read it", p, {3, 1}, {100, 200, 1, 1}},
        {"at the screen's corner it reaches past it", {0, 0}, {56, 56}, {-7, -7, 14, 14}},
        {"on a screen left of the first", {-1920, 3}, {56, 56}, {-1927, -4, 14, 14}},
    };
    for (const auto& c : cases) {
        const QRect source = MagnifierSource(c.pointer, c.swatch);
        EXPECT_EQ(source, c.source) << c.name;
        // The caption's colour is the pointer's pixel of what was read.
        EXPECT_TRUE(source.contains(c.pointer)) << c.name;
    }
}

TEST(MagnifierSource, TheSwatchsCentreShowsThePointersPixel) {
    // Where the swatch is four times the source, the cross hair at its centre pixel marks the
    // pointer's pixel, and the enlarged source fills the swatch exactly.
    const QPoint p(100, 200);
    // Steps of four give source sides from 1 to 16, odd and even, which round differently when
    // halved.
    for (int w = 4; w <= 64; w += 4) {
        for (int h = 4; h <= 64; h += 4) {
            const QRect source = MagnifierSource(p, {w, h});
            EXPECT_EQ(source.size() * 4, QSize(w, h)) << w << "x" << h;
            // For a width of 44 the pointer is 5 pixels into the source, so its block spans 20 to
            // 23 and holds the centre, 22.
            const QRect block((p - source.topLeft()) * 4, QSize(4, 4));
            EXPECT_TRUE(block.contains(w / 2, h / 2)) << w << "x" << h;
        }
    }
}

// Qt scales each screen from its own top-left corner; a point off every screen goes by the
// nearest. A place converted there and back is where it was.
TEST(DevicePixels, EachScreenScalesFromItsOwnCorner) {
    // Logical: a 640x400 screen at 0,0 at ratio 2, and a 1280x800 one at 1280,0 at ratio 1.
    const QList<SScreenScale> screens{{{0, 0, 640, 400}, 2}, {{1280, 0, 1280, 800}, 1}};
    const struct {
        const char* name;
        QPoint logical;
        QPoint device;
    } cases[] = {
        {"the first screen's corner", {0, 0}, {0, 0}},
        {"on the scaled screen", {572, 100}, {1144, 200}},
        {"on the unscaled screen", {1300, 50}, {1300, 50}},
        {"left of every screen, by the nearest", {-10, 20}, {-20, 40}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToDevicePixels(c.logical, screens), c.device) << c.name;
        EXPECT_EQ(FromDevicePixels(c.device, screens), c.logical) << c.name;
    }
    // A ratio of 1.5 rounds to the nearest pixel each way.
    const QList<SScreenScale> fractional{{{0, 0, 853, 533}, 1.5}};
    EXPECT_EQ(ToDevicePixels({101, 33}, fractional), QPoint(152, 50));
    EXPECT_EQ(FromDevicePixels({152, 50}, fractional), QPoint(101, 33));
    // No screens known: the point as it is.
    EXPECT_EQ(ToDevicePixels({7, 9}, {}), QPoint(7, 9));
}

}  // namespace
