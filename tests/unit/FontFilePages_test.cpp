// Which mappings count as a font file's clean pages, and what giving them back does to a real
// mapping: its pages leave the process, and its content reads the same afterwards.
#include "platform/posix/FontFilePages.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

TEST(FontFileMappings, OnlyReadOnlyPrivateMappingsOfFontFilesWithNoPagesOfTheirOwn) {
    // Each header is followed by a few of the lines smaps gives for it.
    const std::string smaps =
        "7f0000000000-7f0000400000 r--p 00000000 fe:00 1058072    "
        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc\n"
        "Size:               4036 kB\nRss:                3328 kB\nAnonymous:             0 kB\n"
        "VmFlags: rd mr mw me sd\n"
        "7f0000500000-7f0000510000 r--p 00000000 fe:00 11 /usr/share/fonts/A/DejaVuSans.TTF\n"
        "Anonymous:             0 kB\n"
        // written before it was made read-only: the pages are its own
        "7f0000600000-7f0000610000 r--p 00000000 fe:00 12 /usr/share/fonts/B.otf\n"
        "Anonymous:             8 kB\n"
        "7f0000700000-7f0000710000 rw-p 00000000 fe:00 13 /usr/share/fonts/C.ttf\n"
        "7f0000800000-7f0000810000 r-xp 00000000 fe:00 14 /usr/share/fonts/D.ttf\n"
        "7f0000900000-7f0000910000 r--s 00000000 fe:00 15 /usr/share/fonts/E.ttf\n"
        "7f0000a00000-7f0000a10000 r--p 00000000 fe:00 16 /usr/share/fonts/F.ttf (deleted)\n"
        "7f0000b00000-7f0000b10000 r--p 00000000 fe:00 17 "
        "/var/cache/fontconfig/abc-le64.cache-8\n"
        "7f0000c00000-7f0000c10000 r--p 00001000 fe:00 18 /usr/lib/libQt6Gui.so.6.4.2\n"
        "7f0000d00000-7f0000d10000 r--p 00000000 00:00 0 \n"
        "7f0000e00000-7f0000e10000 r--p 00000000 fe:00 19 /usr/share/fonts/last.pfb";

    const std::vector<SMappedRange> expected{{0x7f0000000000, 0x7f0000400000},
                                             {0x7f0000500000, 0x7f0000510000},
                                             {0x7f0000e00000, 0x7f0000e10000}};
    EXPECT_EQ(FontFileMappings(smaps), expected);
    EXPECT_TRUE(FontFileMappings("").empty());
    EXPECT_TRUE(FontFileMappings("not-a-range r--p 0 0 1 /x.ttf\n").empty());
}

// The resident size of the mapping that starts at `start`, from this process's smaps.
long ResidentKb(const void* start) {
    std::ifstream file("/proc/self/smaps");
    const std::string smaps{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    char header[32];
    std::snprintf(header, sizeof header, "%lx-", reinterpret_cast<unsigned long>(start));
    const std::size_t at = smaps.find(std::string("\n") + header);
    if (at == std::string::npos) return -1;
    const std::size_t rss = smaps.find("\nRss:", at + 1);
    return rss == std::string::npos ? -1 : std::atol(smaps.c_str() + rss + 5);
}

TEST(ReleaseFontFilePages, ThePagesLeaveTheProcessAndTheContentStaysTheFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr std::size_t kSize = std::size_t{64} * 4096;
    std::string content(kSize, '\0');
    for (std::size_t i = 0; i < kSize; ++i) content[i] = static_cast<char>(i * 7 + i / 4096);
    const std::string path = dir.filePath("Glyphs.ttf").toStdString();
    std::ofstream(path, std::ios::binary).write(content.data(), kSize);

    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const auto* font =
        static_cast<const char*>(mmap(nullptr, kSize, PROT_READ, MAP_PRIVATE, fd, 0));
    // The same file mapped writable, and written: its pages are its own and must stay.
    auto* written =
        static_cast<char*>(mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0));
    close(fd);
    ASSERT_NE(font, MAP_FAILED);
    ASSERT_NE(written, MAP_FAILED);
    volatile char sum = 0;
    for (std::size_t i = 0; i < kSize; i += 4096) sum = static_cast<char>(sum + font[i]);
    std::memset(written, 'w', kSize);
    ASSERT_GT(ResidentKb(font), 0);

    EXPECT_GE(ReleaseFontFilePages(), kSize);

    EXPECT_EQ(ResidentKb(font), 0);
    EXPECT_EQ(std::memcmp(font, content.data(), kSize), 0);
    EXPECT_EQ(std::string(written, kSize), std::string(kSize, 'w'));
    munmap(const_cast<char*>(font), kSize);
    munmap(written, kSize);
}

}  // namespace
