// What the program takes from and gives to the clipboard. The clipboard itself stays behind the
// small interface below, so these decisions run without a display.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "colour/SlotTable.h"

namespace colour {

// The lengths in bytes of the clipboard texts that are offered to the slots: a colour with or
// without its "#", once the white space at its ends is gone.
inline constexpr std::size_t kShortestColorText = 6;
inline constexpr std::size_t kLongestColorText = 7;
// The longest clipboard text that is looked at, white space at the ends included: room for a
// line break, some indenting or a padded cell around a colour. Nothing longer is ever taken in,
// so whoever reads the clipboard for the notices needs no more of a text than one byte past
// this, which tells a longer text from one that may hold a colour.
inline constexpr std::size_t kLongestClipboardLine = 64;

class IClipboard {
public:
    virtual ~IClipboard() = default;
    // Replaces the clipboard's content; false when the clipboard could not be taken.
    virtual bool PutText(std::string_view text) = 0;
};

class CClipboardExchange {
public:
    CClipboardExchange(CSlotTable& table, IClipboard& clipboard)
        : m_table(table), m_clipboard(clipboard) {}

    // One change of the clipboard's content, with the clipboard's text as it was read (at least
    // kLongestClipboardLine + 1 bytes of a longer one). The text up to its first zero byte loses
    // the white space at its ends (TrimLineSpace) and is offered to the slots when six or seven
    // bytes remain. The first notice is the one that comes with
    // joining the watchers: it is not looked at, so what was on the clipboard at start-up is
    // never taken in.
    InsertResult OnClipboardNotice(std::string_view text);
    // A colour picked from the screen: taken in like clipboard text, and put on the clipboard
    // even when no slot took it.
    InsertResult OnPickedColor(PackedColor packed);
    bool CopyCurrentSlot();
    // Puts a text of our own making (a slot in another form) on the clipboard. Its notices are
    // not taken in until another text has come: the form may read as a colour that no slot's
    // text matches (a slot typed as "#12#456" gives "120056").
    bool CopyText(std::string_view text);

private:
    CSlotTable& m_table;
    IClipboard& m_clipboard;
    bool m_firstNoticeSeen = false;
    std::string m_ownCopy;  // empty when the clipboard's text is not one of CopyText's
};

}  // namespace colour
