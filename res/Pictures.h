// The program's icons, bitmaps and cursor, built into it through a Qt resource file. The icons
// are drawn as SVG in res/icons/ and rendered to PNG at build time, one file per size; the lamp
// bitmaps and the cursor are PNGs in res/ as they are.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <optional>

namespace res {

// The program's icon (IDR_MAINFRAME) at 16, 22, 24, 32, 48, 64, 128 and 256 pixels.
QIcon AppIcon();

// The notification-area icon (IDI_TRAY) at 16, 22, 24, 32 and 48 pixels.
QIcon TrayIcon();

// One icon on a transparent background, size x size pixels: IDR_MAINFRAME the program, IDI_TRAY
// the tray, IDI_PALETTE_REST and IDI_PALETTE_HOT the palette button, IDI_PIPETTE the picker
// toggle. A size that was not rendered is scaled from the nearest larger rendering. Null for
// other ids and for sizes below 1.
QPixmap LoadIconPicture(int id, int size = 16);

// 14 x 14 lamps on a light grey field for the select buttons: IDB_LAMP_NORMAL dark,
// IDB_LAMP_SELECTED lit, IDB_LAMP_HOVER half-lit, IDB_LAMP_DISABLED a grey ring. Null for other
// ids.
QPixmap LoadBitmapPicture(int id);

// The hyperlinks' pointing hand (IDC_LINK_CURSOR), 32 x 32 with its hot spot at the fingertip,
// the top-left corner. Empty if the picture cannot be read, so that the caller can fall back to
// the platform's own hand.
std::optional<QCursor> LoadLinkCursor();

}  // namespace res
