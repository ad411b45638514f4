#include "platform/posix/ProgramFile.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFileInfo>
#include <QStringDecoder>
#include <bit>
#include <cstring>
#include <type_traits>

std::optional<QString> RunningProgramPath() {
    // The link names the file that is running, whatever name it was started by. The bytes are
    // checked, since a QString would turn a name that is not UTF-8 into a different one.
    QByteArray bytes(4096, '\0');
    for (;;) {
        const ssize_t n =
            readlink("/proc/self/exe", bytes.data(), static_cast<size_t>(bytes.size()));
        if (n <= 0) return std::nullopt;
        if (n < bytes.size()) {
            bytes.truncate(n);
            break;
        }
        bytes.resize(bytes.size() * 2);  // a long path: no length is too long here
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString path = utf8.decode(bytes);
    if (utf8.hasError() || !QFileInfo(path).isFile()) return std::nullopt;
    return path;
}

namespace {

// Far beyond what any real file has; they keep a garbage header from making us read gigabytes.
constexpr std::uint64_t kMaxSections = 1u << 16;
constexpr std::uint64_t kMaxNoteSection = std::uint64_t{64} * 1024;

// Reads byte ranges of an ELF file, refusing any range that does not lie wholly inside it.
class CByteSource {
public:
    virtual bool Read(std::uint64_t offset, std::uint64_t size, void* into) const = 0;
    template <class T>
    bool ReadStruct(std::uint64_t offset, T& into) const {
        static_assert(std::is_trivially_copyable_v<T>);
        return Read(offset, sizeof(T), &into);
    }

protected:
    ~CByteSource() = default;
};

class CFileBytes final : public CByteSource {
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

    bool Read(std::uint64_t offset, std::uint64_t size, void* into) const override {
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

private:
    int m_fd;
    std::uint64_t m_size = 0;
};

class CImageBytes final : public CByteSource {
public:
    explicit CImageBytes(std::span<const char> image) : m_image(image) {}

    bool Read(std::uint64_t offset, std::uint64_t size, void* into) const override {
        if (offset > m_image.size() || size > m_image.size() - offset) return false;
        if (size > 0) std::memcpy(into, m_image.data() + offset, size);
        return true;
    }

private:
    std::span<const char> m_image;
};

constexpr std::uint64_t Align4(std::uint64_t n) {
    return (n + 3) & ~std::uint64_t{3};
}

// The desc of the note of owner and type among the notes of one SHT_NOTE section.
std::optional<std::vector<char>> FindNote(const std::vector<char>& notes, std::string_view owner,
                                          std::uint32_t type) {
    std::uint64_t pos = 0;
    const std::uint64_t size = notes.size();
    while (size - pos >= sizeof(Elf64_Nhdr)) {  // Elf32_Nhdr has the same three words
        Elf64_Nhdr h;
        std::memcpy(&h, notes.data() + pos, sizeof h);
        const std::uint64_t name = pos + sizeof h;
        const std::uint64_t desc = name + Align4(h.n_namesz);
        if (desc > size || h.n_descsz > size - desc) return std::nullopt;
        // The name is stored with its NUL.
        if (h.n_type == type && h.n_namesz == owner.size() + 1 &&
            std::memcmp(notes.data() + name, owner.data(), owner.size()) == 0 &&
            notes[name + owner.size()] == '\0') {
            const auto* begin = notes.data() + desc;
            return std::vector<char>(begin, begin + h.n_descsz);
        }
        pos = desc + Align4(h.n_descsz);
        if (pos > size) return std::nullopt;
    }
    return std::nullopt;
}

template <class Ehdr, class Shdr>
std::optional<std::vector<char>> ReadNote(const CByteSource& file, std::string_view owner,
                                          std::uint32_t type) {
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
        if (auto desc = FindNote(notes, owner, type)) return desc;
    }
    return std::nullopt;
}

std::optional<std::vector<char>> ReadElfNoteIn(const CByteSource& file, std::string_view owner,
                                               std::uint32_t type) {
    unsigned char ident[EI_NIDENT];
    if (!file.Read(0, sizeof ident, ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0)
        return std::nullopt;
    // Notes are read in this machine's byte order; a file of the other order is not ours.
    const unsigned char native =
        std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
    if (ident[EI_DATA] != native) return std::nullopt;
    std::optional<std::vector<char>> note;
    if (ident[EI_CLASS] == ELFCLASS64) {
        note = ReadNote<Elf64_Ehdr, Elf64_Shdr>(file, owner, type);
    } else if (ident[EI_CLASS] == ELFCLASS32) {
        note = ReadNote<Elf32_Ehdr, Elf32_Shdr>(file, owner, type);
    }
    return note;
}

}  // namespace

std::optional<std::vector<char>> ReadElfNote(const std::string& fileName, std::string_view owner,
                                             std::uint32_t type) {
    return ReadElfNoteIn(CFileBytes(fileName), owner, type);
}

std::optional<std::vector<char>> ReadElfNoteInImage(std::span<const char> image,
                                                    std::string_view owner, std::uint32_t type) {
    return ReadElfNoteIn(CImageBytes(image), owner, type);
}

std::optional<QString> CProgramFile::Path() const {
    return RunningProgramPath();
}

std::optional<std::vector<char>> CProgramFile::ReadNote(std::string_view owner,
                                                        std::uint32_t type) const {
    // The link opens the file that is running, even when it has been renamed or replaced since.
    return ReadElfNote("/proc/self/exe", owner, type);
}
