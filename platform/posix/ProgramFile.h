// The running program's file on Linux: found through /proc/self/exe, its notes read from its ELF
// section headers.
#pragma once

#include <span>
#include <string>

#include "platform/ProgramFile.h"

class CProgramFile : public IProgramFile {
public:
    std::optional<QString> Path() const override;
    std::optional<std::vector<char>> ReadNote(std::string_view owner,
                                              std::uint32_t type) const override;
};

// The real path of the running program file, as CProgramFile::Path gives it.
std::optional<QString> RunningProgramPath();

// The contents (desc) of the first ELF note of owner and type in the sections of file. It is
// found by walking the file's ELF headers, every offset and size checked against the file, so a
// truncated or garbage file reads as one without the note. Nothing when file is no ELF file of
// this machine's byte order or has no such note.
std::optional<std::vector<char>> ReadElfNote(const std::string& file, std::string_view owner,
                                             std::uint32_t type);
// The same walk over a file's bytes held in memory; nothing outside image is read.
std::optional<std::vector<char>> ReadElfNoteInImage(std::span<const char> image,
                                                    std::string_view owner, std::uint32_t type);
