// The version block that the build puts into an executable (about/VersionBlock.cmake): a note of
// path and value texts, owned by "Tintpost", of type NT_VERSION. What cannot be read is an empty
// text: no block, no translation or no such key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class IProgramFile;

class CVersionBlock {
public:
    // The block of the program's own file.
    explicit CVersionBlock(const IProgramFile& program);
    // A block as it stands in the note; none reads as an empty block.
    static CVersionBlock FromBlock(std::optional<std::vector<char>> block);
    // The note's owner and type.
    static constexpr std::string_view kNoteOwner = "Tintpost";
    static constexpr std::uint32_t kNoteType = 1;  // NT_VERSION

    // The value of key in the string table of the block's first translation.
    std::string QueryText(std::string_view key) const;
    std::string GetProductName() const { return QueryText("ProductName"); }
    std::string GetLegalText() const { return QueryText("LegalCopyright"); }
    std::string GetFileVersion() const { return QueryText("FileVersion"); }
    std::string GetPrivateBuild() const { return QueryText("PrivateBuild"); }

    // Eight lower-case hex digits, language then code page; empty without a usable translation.
    const std::string& Translation() const { return m_strTranslation; }

private:
    struct FromBytes {};
    CVersionBlock(FromBytes, std::vector<char> block);
    // The value stored under path, if the block has it.
    const char* Find(std::string_view path) const;

    std::vector<char> m_block;  // the note's texts; empty when the file has none
    std::string m_strTranslation;
};

// The About box's version line, the same for `tintpost --version`: product name, " V", file
// version, " build ", private build.
std::string VersionLine(const CVersionBlock& block);
