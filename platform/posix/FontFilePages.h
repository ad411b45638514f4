// The resident pages of the font files this process has mapped. FreeType reads a font through a
// read-only private mapping of the whole file, and every read of a glyph's outline maps the
// kernel's whole fault-around window of the file (64 KiB), not just the page it needs: a CJK
// font, whose glyphs lie far apart, leaves several megabytes resident after the first paint
// although Qt holds every glyph it drew in caches of its own. Those pages are clean copies of
// the file; letting them go costs a re-read from the page cache for a glyph drawn later.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct SMappedRange {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    bool operator==(const SMappedRange&) const = default;
};

// The mappings of font files in `smaps` (the text of /proc/<pid>/smaps) that hold nothing but
// clean copies of their file: private, readable, neither writable nor executable, with no page
// of their own, of a file that is still there under its name.
std::vector<SMappedRange> FontFileMappings(std::string_view smaps);

// Gives the resident pages of this process's font file mappings back; they are read again from
// the file when next touched. Returns the bytes of the mappings so advised.
std::size_t ReleaseFontFilePages();
