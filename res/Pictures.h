// The program's icons and bitmaps, drawn by code so that no image files have to travel with it.
#pragma once

#include <QPixmap>

namespace res {

// Icons on a transparent background, size x size pixels: 128 the program (16 and 32), 136 the
// tray, 141 and 142 the palette button (rest and hot), 152 the pipette. Null for other ids.
QPixmap LoadIconPicture(int id, int size = 16);

// 14 x 14 lamps on a light grey field for the select buttons: 129 dark (normal), 137 lit
// (selected), 130 half-lit (hover), 132 a grey ring (disabled). Null for other ids.
QPixmap LoadBitmapPicture(int id);

}  // namespace res
