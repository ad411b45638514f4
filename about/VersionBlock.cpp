/*
 * Answers version queries from a flat run of NUL-ended texts, path then value, taken from the
 * program file's note. The first translation is read once at construction, and lookups build their
 * paths from it. Whatever is missing or malformed comes out as an empty text, so callers have no
 * error to handle.
 */
#include "about/VersionBlock.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/ProgramFile.h"

namespace {

// The first translation of a "\VarFileInfo\Translation" value, if it is one.
std::string FirstTranslation(const char* value) {
    if (!value) return {};
    std::string t(value, strnlen(value, 8));
    // The size test comes first, so value[8] is still within the text or its NUL. "040904B0
    // 041104B0" passes by its space.
    if (t.size() != 8 || (value[8] != '\0' && value[8] != ' ')) return {};
    for (char& c : t) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
        // Find compares exactly, so "040904B0" matches only string table paths written with
        // "040904b0".
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return t;
}

}  // namespace

CVersionBlock::CVersionBlock(const IProgramFile& program)
    : CVersionBlock(FromBytes{},
                    program.ReadNote(kNoteOwner, kNoteType).value_or(std::vector<char>{})) {}

CVersionBlock CVersionBlock::FromBlock(std::optional<std::vector<char>> block) {
    return CVersionBlock(FromBytes{}, std::move(block).value_or(std::vector<char>{}));
}

CVersionBlock::CVersionBlock(FromBytes, std::vector<char> block) : m_block(std::move(block)) {
    m_strTranslation = FirstTranslation(Find("\\VarFileInfo\\Translation"));
}

const char* CVersionBlock::Find(std::string_view path) const {
    const char* p = m_block.data();
    const char* end = p + m_block.size();
    while (p < end) {
        // A text that runs into the end of the block has lost its NUL: no pair there.
        const char* pathEnd = std::find(p, end, '\0');
        if (pathEnd == end) return nullptr;
        const char* value = pathEnd + 1;
        const char* valueEnd = std::find(value, end, '\0');
        if (valueEnd == end) return nullptr;
        // The whole path must match, case included; of duplicate paths the first wins.
        if (std::string_view(p, static_cast<std::size_t>(pathEnd - p)) == path) return value;
        p = valueEnd + 1;
    }
    return nullptr;
}

std::string CVersionBlock::QueryText(std::string_view key) const {
    if (m_strTranslation.empty()) return {};
    std::string path = "\\StringFileInfo\\" + m_strTranslation + "\\";
    path += key;
    const char* value = Find(path);
    return value ? std::string(value) : std::string();
}

std::string VersionLine(const CVersionBlock& block) {
    // Missing texts leave the fixed parts: an empty block gives " V build ".
    return block.GetProductName() + " V" + block.GetFileVersion() + " build " +
           block.GetPrivateBuild();
}
