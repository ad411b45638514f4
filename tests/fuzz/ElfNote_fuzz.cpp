// libFuzzer target for the ELF note reader: an input is a whole file, read for the version
// block's note (owner "Tintpost", type NT_VERSION) as the program reads its own file. Checked:
//   - the walk over the bytes in memory reads nothing outside them (ASan sees the input's
//     buffer end exactly where the input does);
//   - a note it finds lies inside the input: there is a note header of that owner, type and
//     size there, its name, and after the name's padding these very bytes;
//   - the walk over the same bytes in a file finds the same. A file costs as much as a few
//     inputs in memory, so one input in eight goes there, chosen by the sum of its bytes.
#include <elf.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/ProgramFile.h"

namespace {

[[noreturn]] void Fail(const char* what, int line) {
    std::fprintf(stderr, "ElfNote_fuzz: %s (line %d)\n", what, line);
    std::abort();
}
#define CHECK(cond)                         \
    do {                                    \
        if (!(cond)) Fail(#cond, __LINE__); \
    } while (0)

constexpr std::string_view kOwner = "Tintpost";
constexpr std::uint32_t kType = NT_VERSION;

// The file copy is an anonymous file in memory, read by its /proc name, so a run leaves nothing
// behind, even when it ends in a crash.
class CScratchFile {
public:
    CScratchFile() : m_fd(memfd_create("ElfNote_fuzz", MFD_CLOEXEC)) {
        if (m_fd < 0) Fail("memfd_create", __LINE__);
        m_path = "/proc/self/fd/" + std::to_string(m_fd);
    }
    const std::string& Put(const std::uint8_t* data, std::size_t size) const {
        if (ftruncate(m_fd, 0) != 0 || pwrite(m_fd, data, size, 0) != static_cast<ssize_t>(size))
            Fail("writing the scratch file", __LINE__);
        return m_path;
    }

private:
    int m_fd;
    std::string m_path;
};

// Whether a note of our owner and type with this desc stands anywhere in the input.
bool NoteLiesIn(std::string_view input, const std::vector<char>& desc) {
    const std::uint32_t header[3] = {static_cast<std::uint32_t>(kOwner.size() + 1),
                                     static_cast<std::uint32_t>(desc.size()), kType};
    const std::size_t nameAt = sizeof header;
    const std::size_t descAt = nameAt + (kOwner.size() + 1 + 3) / 4 * 4;
    const std::string_view head(reinterpret_cast<const char*>(header), sizeof header);
    for (std::size_t at = input.find(head); at != std::string_view::npos;
         at = input.find(head, at + 1)) {
        const std::string_view note = input.substr(at);
        if (note.size() < descAt + desc.size()) continue;
        if (note.substr(nameAt, kOwner.size()) != kOwner || note[nameAt + kOwner.size()] != '\0')
            continue;
        if (desc.empty() || std::memcmp(note.data() + descAt, desc.data(), desc.size()) == 0)
            return true;
    }
    return false;
}

}  // namespace

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

// An ELF file is made of aligned words (offsets, sizes, counts), and a reader's faults sit at the
// ends of the ranges they spell, one byte beyond or short of the end. libFuzzer's own mutations
// rarely move a word by exactly one, and its compare hints find no word of a 32-bit field
// compared as 64 bits; so half the mutations move one aligned word by one to four.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
    std::minstd_rand random(seed);
    if (size < 4 || random() % 2 == 0) return LLVMFuzzerMutate(data, size, maxSize);
    const std::size_t at = random() % (size / 4) * 4;
    const std::uint32_t step = 1 + random() % 4;
    std::uint32_t word;
    std::memcpy(&word, data + at, sizeof word);
    word = random() % 2 ? word + step : word - step;
    std::memcpy(data + at, &word, sizeof word);
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const char> image(reinterpret_cast<const char*>(data), size);
    const std::optional<std::vector<char>> note = ReadElfNoteInImage(image, kOwner, kType);
    if (note) CHECK(NoteLiesIn(std::string_view(image.data(), image.size()), *note));

    if (std::accumulate(data, data + size, 0u) % 8 == 0) {
        static const CScratchFile file;
        CHECK(ReadElfNote(file.Put(data, size), kOwner, kType) == note);
    }
    return 0;
}
