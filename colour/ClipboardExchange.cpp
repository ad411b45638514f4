/*
 * Filters clipboard notices before they reach the slot table, and puts picked, current or
 * specially formatted colours on the clipboard.
 */
#include "colour/ClipboardExchange.h"

namespace colour {

InsertResult CClipboardExchange::OnClipboardNotice(std::string_view clipboardText) {
    if (!m_firstNoticeSeen) {
        m_firstNoticeSeen = true;
        return {};
    }
    const std::string_view upToZero = clipboardText.substr(0, clipboardText.find('\0'));
    if (!m_ownCopy.empty()) {
        // The remembered copy survives a match, so repeated notices of it are skipped too; the
        // first different text ends that.
        if (upToZero == m_ownCopy) return {};
        m_ownCopy.clear();
    }
    if (upToZero.size() > kLongestClipboardLine) return {};
    // Only the ends are trimmed: white space inside still makes the text no colour.
    const std::string_view text = TrimLineSpace(upToZero);
    // Two spaces, "#12AB34" and a line break trim from ten bytes to seven and pass.
    if (text.size() < kShortestColorText || text.size() > kLongestColorText) return {};
    return m_table.InsertValue(text);
}

InsertResult CClipboardExchange::OnPickedColor(PackedColor packed) {
    const std::string text = ColorTextFromPacked(packed);
    const InsertResult result = m_table.InsertValue(text);
    m_clipboard.PutText(text);
    return result;
}

bool CClipboardExchange::CopyText(std::string_view text) {
    // Remembered before the put, so a notice arriving during PutText is already recognised.
    m_ownCopy = text;
    const bool put = m_clipboard.PutText(text);
    if (!put) m_ownCopy.clear();
    return put;
}

bool CClipboardExchange::CopyCurrentSlot() {
    return m_clipboard.PutText(m_table.Current().text);
}

}  // namespace colour
