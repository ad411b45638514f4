// libFuzzer target for the colour core. An input is a script, one operation per line: the first
// byte names the operation, the rest of the line is its argument.
//   i<text>   InsertValue(text)
//   l<digit>  ToggleLock(n)        (digits 0 and 9 try the clamping)
//   c<digit>  SetCurrentSlot(n)
//   e<text>   the hex field writes its text into the current slot (colour characters only)
//   k         the editor shows the current slot: its text is composed again from its components
//   p<3 bytes> the colour dialog's answer: SetCurrentColor from the three bytes, then the editor
//             composes the text as for k
//   r         RecomputeAllComponents()
//   d         LoadDefaultSlots()
// The table starts from its defaults, as the program does. After every operation the table is
// compared with a small model written from the rules, not from the code. Every argument, and
// the six- and seven-byte windows at the start of the raw input, go through the text functions
// as well.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "colour/ColorText.h"
#include "colour/CopyForms.h"
#include "colour/SlotTable.h"

using namespace colour;

namespace {

[[noreturn]] void Fail(const char* what, int line) {
    std::fprintf(stderr, "ColourCore_fuzz: %s (line %d)\n", what, line);
    std::abort();
}
#define CHECK(cond)                         \
    do {                                    \
        if (!(cond)) Fail(#cond, __LINE__); \
    } while (0)

// ---- The model ------------------------------------------------------------------------------

constexpr char kSet[] = "abcdefABCDEF0123456789#";

bool ModelIsSetChar(char c) {
    return std::memchr(kSet, c, sizeof kSet - 1) != nullptr;
}

bool ModelOnlySetChars(std::string_view t) {
    for (char c : t)
        if (!ModelIsSetChar(c)) return false;
    return true;
}

bool ModelIsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool ModelBareDigits(std::string_view t) {
    if (t.size() != 6) return false;
    for (char c : t)
        if (!ModelIsHex(c)) return false;
    return true;
}

// What a colour text stands for: the six digits in upper case when it is a whole colour, with
// or without its '#'; otherwise the text itself. Two texts are the same colour when their keys
// are equal (a whole colour's key has no '#', so it never equals another text's own bytes).
std::string ModelKey(std::string_view t) {
    std::string_view digits = t;
    if (t.size() == 7 && t[0] == '#') digits.remove_prefix(1);
    if (!ModelBareDigits(digits)) return std::string(t);
    std::string key(digits);
    for (char& c : key)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    return key;
}

bool ModelNormalize(std::string_view t, std::string& out) {
    if (t.size() == 7 && t[0] == '#') {
        out = t;
        return true;
    }
    if (t.size() == 6 && t.find('#') == std::string_view::npos) {
        out = "#" + std::string(t);
        return true;
    }
    return false;
}

// strtol with base 16 on one pair; valid for texts of colour characters only (strtol would also
// take white space, a sign or "0x").
int ModelPair(std::string_view t, std::size_t pos) {
    char pair[3] = {0, 0, 0};
    for (std::size_t i = 0; i < 2; ++i)
        if (pos + i < t.size()) pair[i] = t[pos + i];
    return static_cast<int>(std::strtol(pair, nullptr, 16));
}

Components ModelParse(std::string_view t) {
    const std::size_t first = ModelBareDigits(t) ? 0 : 1;
    return {ModelPair(t, first), ModelPair(t, first + 2), ModelPair(t, first + 4)};
}

std::string ModelFieldHex(std::string_view field) {
    const std::string copy(field);
    long v = std::strtol(copy.c_str(), nullptr, 10);
    if (v < 0) v = 0;
    if (v > 255) v = 255;
    char out[3];
    std::snprintf(out, sizeof out, "%02X", static_cast<unsigned>(v));
    return out;
}

bool IsCanonical(std::string_view t) {
    if (t.size() != 7 || t[0] != '#') return false;
    for (char c : t.substr(1))
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

const char* const kDefaults[kSlotCount] = {"#FF0000", "#00FF00", "#0000FF", "#808000",
                                           "#800080", "#008080", "#FFFFFF", "#000000"};

struct Model {
    std::array<std::string, kSlotCount> text;
    std::array<bool, kSlotCount> locked{};
    // The text was written by the hex field, or composed into another colour by the editor.
    // Only untainted texts are bound to be different colours.
    std::array<bool, kSlotCount> tainted{};
    int current = 1;

    void LoadDefaults() {
        for (int i = 0; i < kSlotCount; ++i) {
            text[i] = kDefaults[i];
            tainted[i] = false;
        }
        current = 1;
    }
};

int Clamp(int n) {
    return n < 1 ? 1 : n > kSlotCount ? kSlotCount : n;
}

int SlotArg(std::string_view arg) {
    return arg.empty() ? 1 : static_cast<unsigned char>(arg[0]) % 10;
}

// ---- The checks -----------------------------------------------------------------------------

void CheckTextFunctions(std::string_view t) {
    std::string expected;
    const bool accepted = ModelNormalize(t, expected);
    const std::optional<std::string> normalized = NormalizeColorText(t);
    CHECK(normalized.has_value() == accepted);
    if (accepted) CHECK(*normalized == expected);

    CHECK(HasOnlyColorTextChars(t) == ModelOnlySetChars(t));

    const Components c = ParseComponents(t);
    CHECK(c.r >= 0 && c.r <= 255 && c.g >= 0 && c.g <= 255 && c.b >= 0 && c.b <= 255);
    if (ModelOnlySetChars(t)) CHECK(c == ModelParse(t));

    CHECK(SameColor(t, t));
    if (normalized) {
        CHECK(SameColor(t, *normalized) == SameColor(*normalized, t));
        CHECK(SameColor(t, *normalized) == (ModelKey(t) == ModelKey(*normalized)));
    }

    // A copied line loses the spaces, tabs and line breaks at its ends and nothing else.
    const std::string_view trimmed = TrimLineSpace(t);
    const auto lineSpace = [](char ch) {
        return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
    };
    CHECK(t.find(trimmed) != std::string_view::npos);
    CHECK(trimmed.empty() || (!lineSpace(trimmed.front()) && !lineSpace(trimmed.back())));
    CHECK(TrimLineSpace(trimmed) == trimmed);
    {
        std::size_t first = 0;
        while (first < t.size() && lineSpace(t[first])) ++first;
        std::size_t end = t.size();
        while (end > first && lineSpace(t[end - 1])) --end;
        CHECK(trimmed == t.substr(first, end - first));
    }

    // The copy forms of what the text shows: well formed, and the bare digits read back as the
    // same colour.
    const std::string bare = BareHexText(c);
    CHECK(bare.size() == 6 && ParseComponents(bare) == c);
    const Hsl hsl = HslFromComponents(c);
    CHECK(hsl.h >= 0 && hsl.h < 360 && hsl.s >= 0 && hsl.s <= 100 && hsl.l >= 0 && hsl.l <= 100);
    CHECK(CssRgbText(c) == "rgb(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " +
                               std::to_string(c.b) + ")");

    const std::string hex = ComponentFieldToHex(t);
    CHECK(hex == ModelFieldHex(t));
    const int value = ComponentFieldValue(t);
    CHECK(value >= 0 && value <= 255);
    const std::string composed = ComposeColorText(t, t, t);
    CHECK(composed == "#" + hex + hex + hex);
}

void CheckPacking(std::uint32_t packed) {
    char low[8];
    std::snprintf(low, sizeof low, "#%02x%02x%02x", packed & 0xFFu, (packed >> 8) & 0xFFu,
                  (packed >> 16) & 0xFFu);
    std::string expected(low);
    for (char& c : expected)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    const std::string text = ColorTextFromPacked(packed);
    CHECK(text == expected);
    CHECK(IsCanonical(text));
    const Components c = ParseComponents(text);
    CHECK(PackColor(c.r, c.g, c.b) == (packed & 0xFFFFFFu));
    CHECK(UnpackColor(PackColor(c.r, c.g, c.b)) == c);
    CHECK(SameColor(text, ColorTextFromPacked(packed | 0xFF000000u)));
}

void CheckComponents(const CSlotTable& t) {
    for (int n = 1; n <= kSlotCount; ++n) {
        const Slot& s = t.At(n);
        const Components c = ModelParse(s.text);
        CHECK(s.r == c.r && s.g == c.g && s.b == c.b);
        CHECK(s.packed == static_cast<PackedColor>(c.r + c.g * 256 + c.b * 65536));
    }
}

void CheckTable(const CSlotTable& t, const Model& m) {
    CHECK(t.CurrentSlot() == m.current);
    CHECK(&t.At(0) == &t.At(1) && &t.At(kSlotCount + 1) == &t.At(kSlotCount));
    CHECK(&t.Current() == &t.At(m.current));
    for (int i = 0; i < kSlotCount; ++i) {
        const Slot& s = t.At(i + 1);
        CHECK(s.text == m.text[i]);
        CHECK(s.locked == m.locked[i]);
        CHECK(ModelOnlySetChars(s.text));
    }
    std::array<std::string, kSlotCount> keys;
    for (int i = 0; i < kSlotCount; ++i) keys[i] = ModelKey(m.text[i]);
    for (int i = 0; i < kSlotCount; ++i) {
        for (int j = i + 1; j < kSlotCount; ++j) {
            if (m.tainted[i] || m.tainted[j]) continue;
            CHECK(keys[i] != keys[j]);
        }
    }
}

// ---- The operations -------------------------------------------------------------------------

// Whether the value was taken in: only then are the components read again.
bool Insert(CSlotTable& t, Model& m, std::string_view arg) {
    const std::array<std::string, kSlotCount> before = m.text;
    const int current = m.current;
    const InsertResult r = t.InsertValue(arg);

    std::string value;
    bool take = ModelNormalize(arg, value) && ModelOnlySetChars(value);
    for (int i = 0; take && i < kSlotCount; ++i)
        if (ModelKey(m.text[i]) == ModelKey(value)) take = false;
    // The unlocked slots, top to bottom, take the new value and then each other's old values.
    std::array<int, kSlotCount> unlocked{};
    int count = 0;
    for (int i = 0; i < kSlotCount; ++i)
        if (!m.locked[i]) unlocked[count++] = i;
    if (count == 0) take = false;

    CHECK(r.inserted == take);
    if (!take) {
        CHECK(r.firstSlot == 0);
        for (int n = 0; n <= kSlotCount; ++n) CHECK(!r.assigned[n]);
        CHECK(t.CurrentSlot() == current);
        return false;
    }
    for (int k = count - 1; k > 0; --k) {
        m.text[unlocked[k]] = before[unlocked[k - 1]];
        m.tainted[unlocked[k]] = m.tainted[unlocked[k - 1]];
    }
    m.text[unlocked[0]] = value;
    m.tainted[unlocked[0]] = false;
    CHECK(r.firstSlot == unlocked[0] + 1);
    CHECK(!r.assigned[0]);
    for (int n = 1; n <= kSlotCount; ++n)
        CHECK(r.assigned[n] == (!m.locked[n - 1] && n >= r.firstSlot));
    CHECK(t.CurrentSlot() == current);
    return true;
}

void Edit(CSlotTable& t, Model& m, std::string_view arg) {
    std::string text;
    for (char c : arg)
        if (ModelIsSetChar(c) && text.size() < 9) text += c;
    t.Current().text = text;
    m.text[m.current - 1] = text;
    m.tainted[m.current - 1] = true;
}

// The editor writes its three component fields and the slot takes the text composed from them.
void ShowCurrent(CSlotTable& t, Model& m) {
    Slot& s = t.Current();
    const std::string composed =
        ComposeColorText(std::to_string(s.r), std::to_string(s.g), std::to_string(s.b));
    CHECK(IsCanonical(composed));
    const int i = m.current - 1;
    if (ModelKey(composed) != ModelKey(m.text[i])) m.tainted[i] = true;
    s.text = composed;
    m.text[i] = composed;
}

void Run(std::string_view script) {
    CSlotTable table;
    CHECK(table.CurrentSlot() == 1);
    for (int n = 1; n <= kSlotCount; ++n) CHECK(table.At(n).text.empty() && !table.At(n).locked);

    Model model;
    table.LoadDefaultSlots();
    model.LoadDefaults();
    CheckComponents(table);
    CheckTable(table, model);

    while (!script.empty()) {
        const std::size_t end = script.find('\n');
        const std::string_view line = script.substr(0, end);
        script = end == std::string_view::npos ? std::string_view() : script.substr(end + 1);
        if (line.empty()) continue;
        const std::string_view arg = line.substr(1);
        CheckTextFunctions(arg);

        switch (line[0]) {
            case 'i':
                if (Insert(table, model, arg)) CheckComponents(table);
                break;
            case 'l': {
                const int n = Clamp(SlotArg(arg));
                const bool was = model.locked[n - 1];
                table.ToggleLock(SlotArg(arg));
                model.locked[n - 1] = !was;
                break;
            }
            case 'c':
                table.SetCurrentSlot(SlotArg(arg));
                model.current = Clamp(SlotArg(arg));
                break;
            case 'e':
                Edit(table, model, arg);
                break;
            case 'k':
                ShowCurrent(table, model);
                break;
            case 'p':
                if (arg.size() >= 3) {
                    const auto byte = [&](std::size_t i) {
                        return static_cast<unsigned char>(arg[i]);
                    };
                    table.SetCurrentColor({byte(0), byte(1), byte(2)});
                    const Slot& s = table.Current();
                    CHECK(s.r == byte(0) && s.g == byte(1) && s.b == byte(2));
                    CHECK(s.packed ==
                          static_cast<PackedColor>(byte(0) + byte(1) * 256 + byte(2) * 65536));
                    ShowCurrent(table, model);
                    // Only this slot: an edited slot elsewhere keeps components of its own.
                    const Components shown = ModelParse(table.Current().text);
                    CHECK(s.r == shown.r && s.g == shown.g && s.b == shown.b);
                }
                break;
            case 'r':
                table.RecomputeAllComponents();
                CheckComponents(table);
                break;
            case 'd':
                table.LoadDefaultSlots();
                model.LoadDefaults();
                for (int n = 1; n <= kSlotCount; ++n) CHECK(IsCanonical(table.At(n).text));
                CheckComponents(table);
                break;
            default:
                break;
        }
        CheckTable(table, model);
    }
    // The table's own comparison against the model's, on every pair the script left behind.
    for (int i = 1; i <= kSlotCount; ++i)
        for (int j = i + 1; j <= kSlotCount; ++j)
            CHECK(SameColor(table.At(i).text, table.At(j).text) ==
                  (ModelKey(model.text[i - 1]) == ModelKey(model.text[j - 1])));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    // Line breaks never reach an argument; the windows bring them (and any other byte) to the
    // text functions. The first few positions are enough for that and keep the runs fast.
    for (std::size_t w : {6u, 7u})
        for (std::size_t at = 0; at < 32 && at + w <= raw.size(); ++at)
            CheckTextFunctions(raw.substr(at, w));
    if (size >= 4) {
        std::uint32_t packed;
        std::memcpy(&packed, data, sizeof packed);
        CheckPacking(packed);
    }
    Run(raw);
    return 0;
}
