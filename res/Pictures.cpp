#include "res/Pictures.h"

#include <QDir>
#include <QStringList>
#include <algorithm>
#include <vector>

#include "res/Resource.h"

namespace res {

namespace {

// The folder under :/icons that holds an icon's renderings, one <size>.png per size.
const char* IconFolder(int id) {
    switch (id) {
        case IDR_MAINFRAME:
            return "tintpost";
        case IDI_TRAY:
            return "tray";
        case IDI_PALETTE_REST:
            return "palette-rest";
        case IDI_PALETTE_HOT:
            return "palette-hot";
        case IDI_PIPETTE:
            return "pipette";
        default:
            return nullptr;
    }
}

QString IconPath(const char* folder, int size) {
    return QStringLiteral(":/icons/%1/%2.png").arg(QLatin1String(folder)).arg(size);
}

// The sizes an icon was rendered at, smallest first. The build decides them; reading them from
// the resources keeps that list in one place.
std::vector<int> RenderedSizes(const char* folder) {
    std::vector<int> sizes;
    const QDir dir(QStringLiteral(":/icons/%1").arg(QLatin1String(folder)));
    for (const QString& name : dir.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        bool ok = false;
        const int size = QStringView(name).chopped(4).toInt(&ok);
        if (ok && size > 0) sizes.push_back(size);
    }
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

QIcon IconOfAllSizes(int id) {
    const char* folder = IconFolder(id);
    QIcon icon;
    for (int size : RenderedSizes(folder)) icon.addFile(IconPath(folder, size), QSize(size, size));
    return icon;
}

}  // namespace

QIcon AppIcon() {
    return IconOfAllSizes(IDR_MAINFRAME);
}

QIcon TrayIcon() {
    return IconOfAllSizes(IDI_TRAY);
}

QPixmap LoadIconPicture(int id, int size) {
    const char* folder = IconFolder(id);
    if (!folder || size <= 0) return {};
    const std::vector<int> sizes = RenderedSizes(folder);
    if (sizes.empty()) return {};
    const auto larger = std::lower_bound(sizes.begin(), sizes.end(), size);
    const int source = larger != sizes.end() ? *larger : sizes.back();
    QPixmap pm(IconPath(folder, source));
    if (source == size || pm.isNull()) return pm;
    return pm.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QPixmap LoadBitmapPicture(int id) {
    switch (id) {
        case IDB_LAMP_NORMAL:
            return QPixmap(QStringLiteral(":/bitmaps/lamp-normal.png"));
        case IDB_LAMP_SELECTED:
            return QPixmap(QStringLiteral(":/bitmaps/lamp-selected.png"));
        case IDB_LAMP_HOVER:
            return QPixmap(QStringLiteral(":/bitmaps/lamp-hover.png"));
        case IDB_LAMP_DISABLED:
            return QPixmap(QStringLiteral(":/bitmaps/lamp-disabled.png"));
        default:
            return {};
    }
}

std::optional<QCursor> LoadLinkCursor() {
    const QPixmap hand(QStringLiteral(":/cursors/link.png"));
    if (hand.isNull()) return std::nullopt;
    return QCursor(hand, 0, 0);
}

}  // namespace res
