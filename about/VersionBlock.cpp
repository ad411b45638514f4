#include "about/VersionBlock.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

namespace {

constexpr char kOwner[] = "Tintpost";  // with its NUL, as the note's name holds it
// Far beyond what any real file has; they keep a garbage header from making us read gigabytes.
constexpr std::uint64_t kMaxSections = 1u << 16;
constexpr std::uint64_t kMaxNoteSection = 64u * 1024;

// Reads byte ranges of a file, refusing any range that does not lie wholly inside it.
class CFileBytes {
public:
    explicit CFileBytes(const std::string& name) : m_fd(open(name.c_str(), O_RDONLY | O_CLOEXEC)) {
        struct stat st {};
        if (m_fd >= 0 && fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode))
            m_size = static_cast<std::uint64_t>(st.st_size);
    }
    ~CFileBytes() {
        if (m_fd >= 0) close(m_fd);
    }
    CFileBytes(const CFileBytes&) = delete;
    CFileBytes& operator=(const CFileBytes&) = delete;

    bool Read(std::uint64_t offset, std::uint64_t size, void* into) const {
        if (offset > m_size || size > m_size - offset) return false;
        auto* p = static_cast<char*>(into);
        while (size > 0) {
            const ssize_t n = pread(m_fd, p, size, static_cast<off_t>(offset));
            if (n <= 0) return false;  // the file shrank under us, or a read error
            p += n;
            offset += static_cast<std::uint64_t>(n);
            size -= static_cast<std::uint64_t>(n);
        }
        return true;
    }
    template <class T>
    bool ReadStruct(std::uint64_t offset, T& into) const {
        static_assert(std::is_trivially_copyable_v<T>);
        return Read(offset, sizeof(T), &into);
    }

private:
    int m_fd;
    std::uint64_t m_size = 0;
};

constexpr std::uint64_t Align4(std::uint64_t n) {
    return (n + 3) & ~std::uint64_t{3};
}

// The desc of our note among the notes of one SHT_NOTE section.
std::optional<std::vector<char>> FindNote(const std::vector<char>& notes) {
    std::uint64_t pos = 0;
    const std::uint64_t size = notes.size();
    while (size - pos >= sizeof(Elf64_Nhdr)) {  // Elf32_Nhdr has the same three words
        Elf64_Nhdr h;
        std::memcpy(&h, notes.data() + pos, sizeof h);
        const std::uint64_t name = pos + sizeof h;
        const std::uint64_t desc = name + Align4(h.n_namesz);
        if (desc > size || h.n_descsz > size - desc) return std::nullopt;
        if (h.n_type == NT_VERSION && h.n_namesz == sizeof kOwner &&
            std::memcmp(notes.data() + name, kOwner, sizeof kOwner) == 0) {
            const auto* begin = notes.data() + desc;
            return std::vector<char>(begin, begin + h.n_descsz);
        }
        pos = desc + Align4(h.n_descsz);
        if (pos > size) return std::nullopt;
    }
    return std::nullopt;
}

template <class Ehdr, class Shdr>
std::optional<std::vector<char>> ReadNote(const CFileBytes& file) {
    Ehdr eh;
    if (!file.ReadStruct(0, eh) || eh.e_shoff == 0 || eh.e_shentsize < sizeof(Shdr))
        return std::nullopt;
    std::uint64_t count = eh.e_shnum;
    if (count == 0) {
        // With more sections than the header can count, the first section header counts them.
        Shdr first;
        if (!file.ReadStruct(eh.e_shoff, first)) return std::nullopt;
        count = first.sh_size;
    }
    if (count > kMaxSections || eh.e_shoff > UINT64_MAX - count * eh.e_shentsize)
        return std::nullopt;
    for (std::uint64_t i = 0; i < count; ++i) {
        Shdr sh;
        if (!file.ReadStruct(eh.e_shoff + i * eh.e_shentsize, sh)) return std::nullopt;
        if (sh.sh_type != SHT_NOTE || sh.sh_size > kMaxNoteSection) continue;
        std::vector<char> notes(static_cast<std::size_t>(sh.sh_size));
        if (!file.Read(sh.sh_offset, notes.size(), notes.data())) continue;
        if (auto desc = FindNote(notes)) return desc;
    }
    return std::nullopt;
}

std::vector<char> ReadBlock(const std::string& fileName) {
    const CFileBytes file(fileName);
    unsigned char ident[EI_NIDENT];
    if (!file.Read(0, sizeof ident, ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0) return {};
    // The block is our own program's; a file of the other byte order is no program of ours.
    const unsigned char native =
        std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
    if (ident[EI_DATA] != native) return {};
    std::optional<std::vector<char>> note;
    if (ident[EI_CLASS] == ELFCLASS64) {
        note = ReadNote<Elf64_Ehdr, Elf64_Shdr>(file);
    } else if (ident[EI_CLASS] == ELFCLASS32) {
        note = ReadNote<Elf32_Ehdr, Elf32_Shdr>(file);
    }
    return note ? std::move(*note) : std::vector<char>{};
}

// The first translation of a "\VarFileInfo\Translation" value, if it is one.
std::string FirstTranslation(const char* value) {
    if (!value) return {};
    std::string t(value, strnlen(value, 8));
    if (t.size() != 8 || (value[8] != '\0' && value[8] != ' ')) return {};
    for (char& c : t) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return t;
}

}  // namespace

CVersionBlock::CVersionBlock() : CVersionBlock("/proc/self/exe") {}

CVersionBlock::CVersionBlock(const std::string& file)
    : CVersionBlock(FromBytes{}, ReadBlock(file)) {}

CVersionBlock CVersionBlock::FromBlock(std::vector<char> block) {
    return CVersionBlock(FromBytes{}, std::move(block));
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
    return block.GetProductName() + " V" + block.GetFileVersion() + " build " +
           block.GetPrivateBuild();
}
