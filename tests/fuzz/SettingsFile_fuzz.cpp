// libFuzzer target for the settings file's parse: an input is a file's content, however damaged.
// ParseSettings is compared with a small model written from the file's rules, not from the code:
// "Name=decimal" lines, a name and a value trimmed of white space, the four names and no other,
// a decimal being an optional sign and digits whose number lies within int32, the last line of
// a name deciding. So a value read is the number its line spells, never one wrapped into int32,
// and a line of an unknown name changes nothing.
#include <QByteArray>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/freedesktop/SettingsStore.h"

namespace {

[[noreturn]] void Fail(const char* what, int line) {
    std::fprintf(stderr, "SettingsFile_fuzz: %s (line %d)\n", what, line);
    std::abort();
}
#define CHECK(cond)                         \
    do {                                    \
        if (!(cond)) Fail(#cond, __LINE__); \
    } while (0)

// By the keys' indexes (platform/Settings.h).
constexpr std::array<std::string_view, 5> kNames = {"Minimize", "SmallWindow", "left", "top",
                                                    "KeepSlots"};

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The number as a text of digits is compared with the limit's digits, so no arithmetic on the
// way can wrap.
std::optional<std::int32_t> ModelDecimal(std::string_view t) {
    t = Trim(t);
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    if (t.empty()) return std::nullopt;
    for (char c : t)
        if (c < '0' || c > '9') return std::nullopt;
    while (t.size() > 1 && t.front() == '0') t.remove_prefix(1);
    const std::string_view limit = negative ? "2147483648" : "2147483647";
    if (t.size() > limit.size() || (t.size() == limit.size() && t > limit)) return std::nullopt;
    std::int64_t v = 0;
    for (char c : t) v = v * 10 + (c - '0');
    return static_cast<std::int32_t>(negative ? -v : v);
}

SettingValues Model(std::string_view content) {
    SettingValues values;
    for (;;) {
        const std::size_t end = content.find('\n');
        const std::string_view line = content.substr(0, end);
        const std::size_t eq = line.find('=');
        if (eq != std::string_view::npos && eq > 0) {
            const std::string_view name = Trim(line.substr(0, eq));
            for (std::size_t i = 0; i < kNames.size(); ++i)
                if (name == kNames[i]) values[i] = ModelDecimal(line.substr(eq + 1));
        }
        if (end == std::string_view::npos) break;
        content.remove_prefix(end + 1);
    }
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const SettingValues parsed = ParseSettings(QByteArray(bytes, static_cast<qsizetype>(size)));
    const SettingValues expected = Model(std::string_view(bytes, size));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (parsed[i] != expected[i])
            std::fprintf(stderr, "%s: read %s%d, expected %s%d\n", kNames[i].data(),
                         parsed[i] ? "" : "nothing ", parsed[i].value_or(0),
                         expected[i] ? "" : "nothing ", expected[i].value_or(0));
        CHECK(parsed[i] == expected[i]);
    }
    return 0;
}
