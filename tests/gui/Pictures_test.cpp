// The pictures come out of the program's resources: the linking of the resource registration
// into a static library's users is what these tests watch.
#include "res/Pictures.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <algorithm>
#include <cstdlib>

#include "res/Resource.h"

namespace {

QList<int> Sides(const QIcon& icon) {
    QList<int> sides;
    for (const QSize& s : icon.availableSizes()) {
        EXPECT_EQ(s.width(), s.height());
        sides.append(s.width());
    }
    std::sort(sides.begin(), sides.end());
    return sides;
}

// A picture that is not one flat colour: the file was read, not merely a blank of the size.
bool HasDrawing(const QPixmap& pm) {
    const QImage img = pm.toImage();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != img.pixel(0, 0)) return true;
    return false;
}

}  // namespace

TEST(Pictures, EveryIconAndBitmapLoadsAtItsSize) {
    struct Case {
        int id;
        int size;
    };
    const Case icons[] = {
        {IDR_MAINFRAME, 16},    {IDR_MAINFRAME, 32},   {IDI_TRAY, 16},
        {IDI_PALETTE_REST, 16}, {IDI_PALETTE_HOT, 16}, {IDI_PIPETTE, 16},
        {IDI_PIPETTE, 32},      {IDI_TRAY, 20}};  // not rendered at 20: scaled from a larger one
    for (const Case& c : icons) {
        const QPixmap pm = res::LoadIconPicture(c.id, c.size);
        ASSERT_FALSE(pm.isNull()) << c.id << " at " << c.size;
        EXPECT_EQ(pm.size(), QSize(c.size, c.size)) << c.id;
        EXPECT_TRUE(pm.hasAlphaChannel()) << c.id;
        EXPECT_TRUE(HasDrawing(pm)) << c.id;
    }
    for (int id : {IDB_LAMP_NORMAL, IDB_LAMP_SELECTED, IDB_LAMP_HOVER, IDB_LAMP_DISABLED}) {
        const QPixmap pm = res::LoadBitmapPicture(id);
        ASSERT_FALSE(pm.isNull()) << id;
        EXPECT_EQ(pm.size(), QSize(14, 14)) << id;
        EXPECT_TRUE(HasDrawing(pm)) << id;
    }
    // The two palette faces differ, and so do the four lamps.
    EXPECT_NE(res::LoadIconPicture(IDI_PALETTE_REST).toImage(),
              res::LoadIconPicture(IDI_PALETTE_HOT).toImage());
    EXPECT_NE(res::LoadBitmapPicture(IDB_LAMP_NORMAL).toImage(),
              res::LoadBitmapPicture(IDB_LAMP_SELECTED).toImage());
}

TEST(Pictures, UnknownIdsAndSizesGiveNothing) {
    // 137 is the lit lamp and the tray menu, but no icon; 128 is an icon, but no bitmap.
    for (int id : {0, IDB_LAMP_SELECTED, IDC_LINK_CURSOR, -1})
        EXPECT_TRUE(res::LoadIconPicture(id).isNull()) << id;
    EXPECT_TRUE(res::LoadIconPicture(IDR_MAINFRAME, 0).isNull());
    for (int id : {0, IDR_MAINFRAME, IDI_TRAY, IDC_LINK_CURSOR})
        EXPECT_TRUE(res::LoadBitmapPicture(id).isNull()) << id;
}

TEST(Pictures, ProgramAndTrayIconsCarryEverySize) {
    EXPECT_EQ(Sides(res::AppIcon()), (QList<int>{16, 22, 24, 32, 48, 64, 128, 256}));
    EXPECT_EQ(Sides(res::TrayIcon()), (QList<int>{16, 22, 24, 32, 48}));
    const QPixmap big = res::AppIcon().pixmap(256);
    EXPECT_EQ(big.size(), QSize(256, 256));
    EXPECT_TRUE(HasDrawing(big));
}

TEST(Pictures, LinkCursorIsAHandWithItsHotSpotAtTheTopLeft) {
    const std::optional<QCursor> cursor = res::LoadLinkCursor();
    ASSERT_TRUE(cursor.has_value());
    EXPECT_EQ(cursor->shape(), Qt::BitmapCursor);
    EXPECT_EQ(cursor->hotSpot(), QPoint(0, 0));
    const QPixmap pm = cursor->pixmap();
    EXPECT_EQ(pm.size(), QSize(32, 32));
    ASSERT_TRUE(pm.hasAlphaChannel());
    const QImage img = pm.toImage();
    EXPECT_EQ(qAlpha(img.pixel(31, 31)), 0);  // transparent around the hand
    EXPECT_TRUE(HasDrawing(pm));
}

namespace {

// The largest difference of one channel between two pictures of one size; 256 if they differ in
// size.
int LargestChannelDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (int shift : {0, 8, 16, 24})
                largest = std::max(largest,
                                   std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
        }
    }
    return largest;
}

}  // namespace

TEST(Pictures, DecodedLikeQtsOwnReader) {
    // The pictures bypass Qt's image reader; its reading of the same files is the reference.
    // libpng rounds a few half-transparent pixels one step differently.
    const std::pair<QPixmap, const char*> cases[] = {
        {res::LoadBitmapPicture(IDB_LAMP_SELECTED), ":/bitmaps/lamp-selected.png"},
        {res::LoadIconPicture(IDI_PIPETTE, 32), ":/icons/pipette/32.png"},
        {res::LoadIconPicture(IDR_MAINFRAME, 256), ":/icons/tintpost/256.png"},
        {res::LoadLinkCursor().value_or(QCursor()).pixmap(), ":/cursors/link.png"},
    };
    for (const auto& [loaded, path] : cases) {
        const QImage reference(QString::fromLatin1(path));
        ASSERT_FALSE(reference.isNull()) << path;
        EXPECT_LE(LargestChannelDifference(loaded.toImage().convertToFormat(QImage::Format_ARGB32),
                                           reference.convertToFormat(QImage::Format_ARGB32)),
                  1)
            << path;
    }
}
