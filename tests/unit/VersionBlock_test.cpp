// The version block reader against a program built with known texts, against files that have no
// block, and against damaged copies of that program.
#include "about/VersionBlock.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/posix/ProgramFile.h"

namespace {

// The block of any file, read as the program reads its own.
CVersionBlock BlockOf(const std::string& file) {
    // A file that cannot be read or has no such note must still come through here as a block whose
    // texts are all empty; ExpectEmpty relies on that.
    return CVersionBlock::FromBlock(
        ReadElfNote(file, CVersionBlock::kNoteOwner, CVersionBlock::kNoteType));
}

// Gives an empty vector when the file cannot be opened, so a caller has to check the size before
// reading a header out of it.
std::vector<char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file of the test's own, removed afterwards.
class ScratchFile {
public:
    // The object's own address is part of the name, so two of these alive at once in this process
    // never share a file.
    explicit ScratchFile(const std::vector<char>& bytes) {
        m_path = std::filesystem::temp_directory_path() /
                 ("tintpost-version-" +
                  std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete before anyone asks for its path.
        std::ofstream(m_path, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ~ScratchFile() { std::filesystem::remove(m_path); }
    std::string Path() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

// VersionLine keeps its fixed parts when the texts are missing: an empty name, " V", an empty
// version, " build " and an empty build give exactly " V build ".
void ExpectEmpty(const CVersionBlock& b) {
    EXPECT_EQ(b.Translation(), "");
    EXPECT_EQ(b.GetProductName(), "");
    EXPECT_EQ(b.GetFileVersion(), "");
    EXPECT_EQ(b.GetPrivateBuild(), "");
    EXPECT_EQ(b.GetLegalText(), "");
    EXPECT_EQ(VersionLine(b), " V build ");
}

TEST(VersionBlock, ReadsTheKnownTextsOfAProgramBuiltWithThem) {
    const CVersionBlock b = BlockOf(TINTPOST_VERSION_CARRIER);
    EXPECT_EQ(b.Translation(), "0804fde9");
    // The quotes here, and the backslash and Chinese characters in the legal text, must survive
    // the way from the build into the note unchanged.
    EXPECT_EQ(b.GetProductName(), "Carrier \"Q\"");
    EXPECT_EQ(b.GetFileVersion(), "9.8.7");
    EXPECT_EQ(b.GetPrivateBuild(), "known-build");
    EXPECT_EQ(b.GetLegalText(), "版权 \\ 测试");
    EXPECT_EQ(b.QueryText("Comments"), "");  // a key the block does not have
    EXPECT_EQ(VersionLine(b), "Carrier \"Q\" V9.8.7 build known-build");
}

TEST(VersionBlock, FilesWithoutABlockGiveEmptyTexts) {
    ExpectEmpty(CVersionBlock(CProgramFile()));  // this test program carries none
    ExpectEmpty(BlockOf("/nonexistent/file"));
    ExpectEmpty(BlockOf("/proc/self"));  // a folder
    ExpectEmpty(BlockOf(ScratchFile(std::vector<char>(4096, 'x')).Path()));
}

// The carrier cut short and its headers made to lie: none of it may crash or read outside the
// file, and none of it yields texts.
TEST(VersionBlock, DamagedFilesGiveEmptyTexts) {
    const std::vector<char> good = ReadAll(TINTPOST_VERSION_CARRIER);
    ASSERT_GT(good.size(), sizeof(Elf64_Ehdr));
    Elf64_Ehdr eh;
    std::memcpy(&eh, good.data(), sizeof eh);
    // Everything below uses the Elf64 structures and their offsets, which would misread a 32-bit
    // file.
    ASSERT_EQ(eh.e_ident[EI_CLASS], ELFCLASS64);
    // Where our note's section header and contents lie.
    std::size_t noteHeader = 0;
    Elf64_Shdr note{};
    // Headers are copied out with memcpy because the byte buffer promises no alignment for them.
    // The owner's name follows the 12-byte note header, and only sections of type SHT_NOTE have
    // their contents looked at.
    for (std::size_t i = 0; i < eh.e_shnum; ++i) {
        Elf64_Shdr sh;
        const std::size_t at = eh.e_shoff + i * eh.e_shentsize;
        std::memcpy(&sh, good.data() + at, sizeof sh);
        if (sh.sh_type == SHT_NOTE &&
            std::string_view(good.data() + sh.sh_offset + sizeof(Elf64_Nhdr), 8) == "Tintpost") {
            noteHeader = at;
            note = sh;
        }
    }
    // Offset 0 holds the ELF header, so it can never be a section header and serves as "not
    // found".
    ASSERT_NE(noteHeader, 0u);

    // Overwrites one field of the note's section header. The cast narrows the value to the field's
    // own width, so one helper serves 32-bit and 64-bit fields.
    const auto setShdr = [&](std::vector<char>& f, auto Elf64_Shdr::*field, std::uint64_t v) {
        Elf64_Shdr sh;
        std::memcpy(&sh, f.data() + noteHeader, sizeof sh);
        sh.*field = static_cast<std::remove_reference_t<decltype(sh.*field)>>(v);
        std::memcpy(f.data() + noteHeader, &sh, sizeof sh);
    };
    const auto setEhdr = [](std::vector<char>& f, auto Elf64_Ehdr::*field, std::uint64_t v) {
        Elf64_Ehdr h;
        std::memcpy(&h, f.data(), sizeof h);
        h.*field = static_cast<std::remove_reference_t<decltype(h.*field)>>(v);
        std::memcpy(f.data(), &h, sizeof h);
    };
    const auto setWord = [](std::vector<char>& f, std::size_t at, std::uint32_t v) {
        std::memcpy(f.data() + at, &v, sizeof v);
    };
    // File offset of the note header: the name's length lies at +0 and the length of the contents
    // at +4, each four bytes.
    const std::size_t nhdr = note.sh_offset;

    struct Case {
        const char* what;
        std::function<void(std::vector<char>&)> damage;
    };
    // Some values are chosen to overflow a careless sum: a section header offset of ~0ull - 8 plus
    // the 64 bytes of one header wraps round to 55, which looks as if it lay inside the file.
    const Case cases[] = {
        {"empty", [](auto& f) { f.clear(); }},
        {"inside the ELF header", [](auto& f) { f.resize(40); }},
        {"inside the note", [&](auto& f) { f.resize(nhdr + note.sh_size / 2); }},
        {"inside the note's section header", [&](auto& f) { f.resize(noteHeader + 10); }},
        {"section headers beyond the end",
         [&](auto& f) { setEhdr(f, &Elf64_Ehdr::e_shoff, ~0ull - 8); }},
        {"too many sections",
         [&](auto& f) {
             // A count of 0 sends the reader to the first section header for the real count.
             setEhdr(f, &Elf64_Ehdr::e_shnum, 0);
             // That count is kept in sh_size of the first section header. With 64 bytes a header,
             // 0x7fffffff of them would need about 137 GB, far more than the file has.
             setWord(f, eh.e_shoff + offsetof(Elf64_Shdr, sh_size), 0x7fffffffu);
         }},
        {"note section beyond the end",
         [&](auto& f) { setShdr(f, &Elf64_Shdr::sh_offset, f.size() - 4); }},
        {"note section of huge size", [&](auto& f) { setShdr(f, &Elf64_Shdr::sh_size, ~0ull); }},
        {"note name longer than the section", [&](auto& f) { setWord(f, nhdr, 0xfffffff0u); }},
        {"note desc longer than the section", [&](auto& f) { setWord(f, nhdr + 4, 0xfffffff0u); }},
        {"note desc cut inside its last text",
         [&](auto& f) {
             std::uint32_t descsz;
             std::memcpy(&descsz, f.data() + nhdr + 4, 4);
             // One byte less takes the closing NUL from the last text, leaving it unterminated.
             setWord(f, nhdr + 4, descsz - 1);
             // The translation alone would still read; take it away too.
             const std::size_t desc = nhdr + sizeof(Elf64_Nhdr) + 12;
             // The contents start after the 12-byte header and the name, "Tintpost" with its NUL
             // being 9 bytes padded to 12. Changing the second character of the first key stops it
             // from matching.
             f[desc + 1] = 'X';
         }},
        {"other byte order", [](auto& f) { f[EI_DATA] = ELFDATA2MSB; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages a fresh copy, so the damages do not add up.
        std::vector<char> bad = good;
        c.damage(bad);
        // The temporary lives to the end of the whole statement, so the file is removed only after
        // it has been read.
        ExpectEmpty(BlockOf(ScratchFile(bad).Path()));
    }
}

// The texts of a block: the first translation decides which string table is read.
TEST(VersionBlock, TheFirstTranslationChoosesTheStrings) {
    // Builds a block from keys and values in turn, each stored with its closing NUL, hence size()
    // + 1.
    const auto block = [](std::initializer_list<std::string> texts) {
        std::vector<char> b;
        for (const std::string& t : texts) b.insert(b.end(), t.c_str(), t.c_str() + t.size() + 1);
        return CVersionBlock::FromBlock(b);
    };
    // The second translation's strings come first in the block, so a reader that took the first
    // ProductName it met would return "second". The translation is written with a capital B but
    // its key is in lower case, so it has to be lower-cased before the lookup.
    const CVersionBlock two = block({"\\VarFileInfo\\Translation", "040904B0 0804fde9",
                                     "\\StringFileInfo\\0804fde9\\ProductName", "second",
                                     "\\StringFileInfo\\040904b0\\ProductName", "first"});
    EXPECT_EQ(two.Translation(), "040904b0");
    EXPECT_EQ(two.GetProductName(), "first");

    // Two of these blocks hold a string that a lax reader would find: "0804fdeg" has a table under
    // that very name, and "0804fde91" cut to eight digits would match the table 0804fde9.
    const struct {
        const char* what;
        CVersionBlock b;
    } empty[] = {
        {"no translation", block({"\\StringFileInfo\\0804fde9\\ProductName", "x"})},
        {"a translation that is no hex", block({"\\VarFileInfo\\Translation", "0804fdeg",
                                                "\\StringFileInfo\\0804fdeg\\ProductName", "x"})},
        {"a translation too long", block({"\\VarFileInfo\\Translation", "0804fde91",
                                          "\\StringFileInfo\\0804fde9\\ProductName", "x"})},
    };
    for (const auto& e : empty) {
        SCOPED_TRACE(e.what);
        EXPECT_EQ(e.b.GetProductName(), "");
    }
}

}  // namespace
