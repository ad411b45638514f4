/*
 * Finds the icon name that a desktop entry can use. EntryIcon looks for the icon in the theme
 * folders, writes the pictures to the user's theme if it is missing, and keeps the result. The
 * search and the writing share one folder list, so a picture written here is found by a later
 * search.
 */
#include "platform/freedesktop/ThemeIcon.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// The folders of the hicolor theme that hold application icons, as its index.theme lists them.
const QStringList& HicolorAppFolders() {
    static const QStringList folders = [] {
        QStringList f{QStringLiteral("scalable/apps")};
        for (const int size : {16, 22, 24, 32, 36, 48, 64, 72, 96, 128, 192, 256, 512})
            f << QStringLiteral("%1x%1/apps").arg(size);
        return f;
    }();
    return folders;
}

}  // namespace

CThemeIcon::CThemeIcon(QString name, std::function<std::vector<QImage>()> pictures)
    : m_name(std::move(name)), m_pictures(std::move(pictures)) {}

bool CThemeIcon::InTheme() const {
    for (const QString& folder : HicolorAppFolders()) {
        const QString base = QStringLiteral("icons/hicolor/") + folder + u'/' + m_name;
        for (const char* ext : {".png", ".svg"}) {
            if (!QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                        base + QLatin1String(ext))
                     .isEmpty())
                return true;
        }
    }
    return false;
}

bool CThemeIcon::WriteUserIcon() const {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !m_pictures) return false;
    bool written = false;
    for (const QImage& picture : m_pictures()) {
        if (picture.isNull() || picture.width() != picture.height()) continue;
        const QString folder =
            data + QStringLiteral("/icons/hicolor/%1x%1/apps").arg(picture.width());
        // The last two path parts are compared with the list, so a 48-pixel picture gives
        // "48x48/apps" and passes, while a 40-pixel one is skipped before a folder is made for it.
        if (!HicolorAppFolders().contains(folder.section(u'/', -2)) || !QDir().mkpath(folder))
            continue;
        // Whole or not at all: a theme reader never sees half a picture.
        QSaveFile file(folder + u'/' + m_name + QStringLiteral(".png"));
        // One picture stored is enough for success; a size that fails does not undo the others.
        if (file.open(QIODevice::WriteOnly) && picture.save(&file, "PNG") && file.commit())
            written = true;
    }
    return written;
}

QString CThemeIcon::EntryIcon() {
    // The optional tells "not looked yet" from an empty result, so a failure is kept too and not
    // tried again by this object.
    if (!m_entryIcon) m_entryIcon = InTheme() || WriteUserIcon() ? m_name : QString();
    return *m_entryIcon;
}
