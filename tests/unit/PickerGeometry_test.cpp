#include "picker/PickerGeometry.h"

#include <gtest/gtest.h>

namespace {

TEST(PickerPlacement, ASavedPlaceMostlyOffEveryScreenIsBroughtBack) {
    const QSize s(60, 80);
    const QRect one(0, 0, 1280, 1024);
    const QRect panelled(0, 24, 1280, 1000);  // a panel along the top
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

}  // namespace
