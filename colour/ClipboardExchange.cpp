#include "colour/ClipboardExchange.h"

namespace colour {

InsertResult CClipboardExchange::OnClipboardNotice(std::string_view clipboardText) {
    if (!m_bFirstNoticeSeen) {
        m_bFirstNoticeSeen = true;
        return {};
    }
    const std::string text(clipboardText.substr(0, clipboardText.find('\0')));
    // A colour followed by a line break or a space is longer and deliberately not offered.
    if (text.size() < kShortestColorText || text.size() > kLongestColorText) return {};
    return m_table.InsertValue(text);
}

InsertResult CClipboardExchange::OnPickedColor(PackedColor packed) {
    const std::string text = ColorTextFromPacked(packed);
    const InsertResult result = m_table.InsertValue(text);
    m_clipboard.PutText(text);
    return result;
}

bool CClipboardExchange::CopyCurrentSlot() {
    return m_clipboard.PutText(m_table.Current().text);
}

}  // namespace colour
