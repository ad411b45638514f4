// What the program takes from and gives to the clipboard. The clipboard itself stays behind the
// small interface below, so these decisions run without a display.
#pragma once

#include <string>
#include <string_view>

#include "colour/SlotTable.h"

namespace colour {

class IClipboard {
public:
    virtual ~IClipboard() = default;
    // The clipboard's plain text, up to its first zero byte; empty when there is none.
    virtual std::string ReadText() = 0;
    // Replaces the clipboard's content; false when the clipboard could not be taken.
    virtual bool PutText(std::string_view text) = 0;
};

class CClipboardExchange {
public:
    CClipboardExchange(CSlotTable& table, IClipboard& clipboard)
        : m_table(table), m_clipboard(clipboard) {}

    // One change of the clipboard's content. The first notice is the one that comes with joining
    // the watchers, so what was on the clipboard at start-up is never taken in.
    InsertResult OnClipboardNotice();
    // A colour picked from the screen: taken in like clipboard text, and put on the clipboard
    // even when no slot took it.
    InsertResult OnPickedColor(PackedColor packed);
    bool CopyCurrentSlot();

    bool FirstNoticeSeen() const { return m_bFirstNoticeSeen; }

private:
    CSlotTable& m_table;
    IClipboard& m_clipboard;
    bool m_bFirstNoticeSeen = false;
};

}  // namespace colour
