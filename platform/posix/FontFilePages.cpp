#include "platform/posix/FontFilePages.h"

#include <sys/mman.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>

namespace {

// The files FreeType maps when Qt opens a face: outline fonts and the bitmap formats it reads
// as they are. Compressed fonts are read through a stream, not mapped.
constexpr std::array<std::string_view, 9> kFontSuffixes{".ttf", ".ttc", ".otf", ".otc",  ".pfb",
                                                        ".pfa", ".pcf", ".bdf", ".dfont"};

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<long>(suffix.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

bool ParseHex(std::string_view text, std::uintptr_t& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return ec == std::errc() && end == text.data() + text.size();
}

// The next field of a maps line: the text up to the next space; `rest` keeps what follows it.
std::string_view Field(std::string_view& rest) {
    const std::size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    const std::size_t end = std::min(rest.find(' '), rest.size());
    const std::string_view field = rest.substr(0, end);
    rest.remove_prefix(end);
    return field;
}

}  // namespace

std::vector<SMappedRange> FontFileMappings(std::string_view smaps) {
    std::vector<SMappedRange> ranges;
    // The mapping whose header came last, while it may still be one to give back.
    std::optional<SMappedRange> candidate;
    const auto close = [&] {
        if (candidate) ranges.push_back(*candidate);
        candidate.reset();
    };
    while (!smaps.empty()) {
        const std::size_t eol = std::min(smaps.find('\n'), smaps.size());
        std::string_view rest = smaps.substr(0, eol);
        smaps.remove_prefix(std::min(eol + 1, smaps.size()));

        // A header: start-end perms offset dev inode path. The lines after it until the next
        // header say what the mapping holds, one "Name: value kB" each.
        const std::string_view first = Field(rest);
        if (first.ends_with(':')) {
            if (first == "Anonymous:" && Field(rest) != "0") candidate.reset();
            continue;
        }
        close();
        const std::size_t dash = first.find('-');
        SMappedRange range;
        if (dash == std::string_view::npos || !ParseHex(first.substr(0, dash), range.start) ||
            !ParseHex(first.substr(dash + 1), range.end) || range.end <= range.start)
            continue;
        const std::string_view perms = Field(rest);
        Field(rest);
        Field(rest);
        const std::string_view inode = Field(rest);
        const std::size_t pathStart = rest.find_first_not_of(' ');
        if (pathStart == std::string_view::npos || inode == "0") continue;
        const std::string_view path = rest.substr(pathStart);
        // A file replaced or removed since it was mapped is named with " (deleted)" after it.
        const bool font =
            std::any_of(kFontSuffixes.begin(), kFontSuffixes.end(),
                        [path](std::string_view s) { return EndsWithNoCase(path, s); });
        if (perms == "r--p" && path.front() == '/' && font) candidate = range;
    }
    close();
    return ranges;
}

std::size_t ReleaseFontFilePages() {
    QFile file(QStringLiteral("/proc/self/smaps"));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray smaps = file.readAll();
    std::size_t released = 0;
    const std::string_view text(smaps.constData(), static_cast<std::size_t>(smaps.size()));
    for (const SMappedRange& range : FontFileMappings(text)) {
        // The mapping holds no page of its own: what it holds is the file's content, which the
        // next touch reads again.
        // NOLINTNEXTLINE(performance-no-int-to-ptr): the address is the kernel's own
        void* const start = reinterpret_cast<void*>(range.start);
        const std::size_t size = range.end - range.start;
        if (madvise(start, size, MADV_DONTNEED) == 0) released += size;
    }
    return released;
}
