// The running program's own file: its path, and the notes the build put into it.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class IProgramFile {
public:
    virtual ~IProgramFile() = default;

    // The real path of the running program file, or nothing when it cannot be named in a
    // desktop entry (its file is gone, or its path is not UTF-8).
    virtual std::optional<QString> Path() const = 0;
    // The contents of the program file's note of owner and type; nothing when it has none.
    virtual std::optional<std::vector<char>> ReadNote(std::string_view owner,
                                                      std::uint32_t type) const = 0;
};
