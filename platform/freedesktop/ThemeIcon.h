// The program's icon as desktop entries name it: by its name in the icon theme. An installed
// program has its icon in the hicolor theme of a system data folder already. One that runs
// from where it was built has none there, so its pictures are put into the user's own hicolor
// theme ($XDG_DATA_HOME/icons/hicolor/<size>x<size>/apps/<name>.png), as freedesktop programs
// install their icons per user, and the entries name them the same way.
#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class CThemeIcon {
public:
    // name: the icon's name in the theme; pictures: the icon at each size it has, made only when
    // they must be written.
    CThemeIcon(QString name, std::function<std::vector<QImage>()> pictures);

    // The Icon= of an entry: the name, once a theme has the icon or the user's own theme has
    // been given it; empty when neither could be done. Looked at once per run.
    QString EntryIcon();

    // Whether an icon theme in the data folders (the user's included) has the icon.
    bool InTheme() const;

private:
    bool WriteUserIcon() const;

    QString m_name;
    std::function<std::vector<QImage>()> m_pictures;
    std::optional<QString> m_entryIcon;
};
