// Reads the version block that the build puts into an executable (about/VersionBlock.cmake): an
// ELF note of path and value texts. It is found by walking the file's ELF headers, every offset
// and size checked against the file, so a truncated or garbage file reads as one without a block.
// What cannot be read is an empty text: no block, no translation or no such key.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CVersionBlock {
public:
    // The program's own file, through /proc/self/exe.
    CVersionBlock();
    explicit CVersionBlock(const std::string& file);
    // A block as it stands in the note, for tests of its layout.
    static CVersionBlock FromBlock(std::vector<char> block);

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
