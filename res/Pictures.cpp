#include "res/Pictures.h"

#include <png.h>

#include <QPixmapCache>
#include <QResource>
#include <QSysInfo>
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
    // QResource lists a folder's entries to its subclasses, without the file engine behind QDir.
    struct Folder : QResource {
        using QResource::children;
        using QResource::QResource;
    };
    const Folder dir(QStringLiteral(":/icons/%1").arg(QLatin1String(folder)));
    for (const QString& name : dir.children()) {
        if (!name.endsWith(QLatin1String(".png"))) continue;
        bool ok = false;
        const int size = QStringView(name).chopped(4).toInt(&ok);
        if (ok && size > 0) sizes.push_back(size);
    }
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

// Qt's image reader loads every image-format plugin (and the JPEG library) the first time it
// reads any picture. The style does that anyway, but only when the window first paints; our
// pictures are read while the window is built, so going through the reader would put about
// 1.5 ms before the window shows. They are all PNGs and are decoded with libpng, which Qt's GUI
// library has loaded already, once each.
QPixmap LoadPng(const QString& path) {
    QPixmap pm;
    if (QPixmapCache::find(path, &pm)) return pm;
    const QResource resource(path);
    if (!resource.isValid()) return {};
    const QByteArray data = resource.uncompressedData();
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data.constData(),
                                          static_cast<png_size_t>(data.size()))) {
        return {};
    }
    // Byte order B, G, R, A is QImage's ARGB32 on a little-endian machine.
    png.format = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    QImage image(static_cast<int>(png.width), static_cast<int>(png.height), QImage::Format_ARGB32);
    if (image.isNull() ||
        !png_image_finish_read(&png, nullptr, image.bits(),
                               static_cast<png_int_32>(image.bytesPerLine()), nullptr)) {
        png_image_free(&png);
        return {};
    }
    pm = QPixmap::fromImage(std::move(image));
    QPixmapCache::insert(path, pm);
    return pm;
}

QIcon IconOfAllSizes(int id) {
    const char* folder = IconFolder(id);
    QIcon icon;
    for (int size : RenderedSizes(folder)) icon.addPixmap(LoadPng(IconPath(folder, size)));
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
    QPixmap pm = LoadPng(IconPath(folder, source));
    if (source == size || pm.isNull()) return pm;
    return pm.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QPixmap LoadBitmapPicture(int id) {
    switch (id) {
        case IDB_LAMP_NORMAL:
            return LoadPng(QStringLiteral(":/bitmaps/lamp-normal.png"));
        case IDB_LAMP_SELECTED:
            return LoadPng(QStringLiteral(":/bitmaps/lamp-selected.png"));
        case IDB_LAMP_HOVER:
            return LoadPng(QStringLiteral(":/bitmaps/lamp-hover.png"));
        case IDB_LAMP_DISABLED:
            return LoadPng(QStringLiteral(":/bitmaps/lamp-disabled.png"));
        default:
            return {};
    }
}

std::optional<QCursor> LoadLinkCursor() {
    const QPixmap hand = LoadPng(QStringLiteral(":/cursors/link.png"));
    if (hand.isNull()) return std::nullopt;
    return QCursor(hand, 0, 0);
}

}  // namespace res
