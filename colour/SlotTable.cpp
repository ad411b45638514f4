#include "colour/SlotTable.h"

#include <algorithm>

namespace colour {
namespace {

int ClampSlot(int n) {
    return std::clamp(n, 1, kSlotCount);
}

struct DefaultSlot {
    const char* text;
    int r, g, b;
};

constexpr std::array<DefaultSlot, kSlotCount> kDefaults{{
    {"#FF0000", 255, 0, 0},
    {"#00FF00", 0, 255, 0},
    {"#0000FF", 0, 0, 255},
    {"#808000", 128, 128, 0},
    {"#800080", 128, 0, 128},
    {"#008080", 0, 128, 128},
    {"#FFFFFF", 255, 255, 255},
    {"#000000", 0, 0, 0},
}};

}  // namespace

Slot& CSlotTable::At(int n) {
    return m_slots[static_cast<std::size_t>(ClampSlot(n) - 1)];
}
const Slot& CSlotTable::At(int n) const {
    return m_slots[static_cast<std::size_t>(ClampSlot(n) - 1)];
}

void CSlotTable::SetCurrentSlot(int n) {
    m_current = ClampSlot(n);
}

void CSlotTable::LoadDefaultSlots() {
    for (int n = 1; n <= kSlotCount; ++n) {
        const DefaultSlot& d = kDefaults[static_cast<std::size_t>(n - 1)];
        Slot& s = At(n);
        s.text = d.text;
        s.r = d.r;
        s.g = d.g;
        s.b = d.b;
        s.packed = PackColor(d.r, d.g, d.b);
    }
    m_current = 1;
}

InsertResult CSlotTable::InsertValue(std::string_view text) {
    InsertResult result;
    const std::optional<std::string> value = NormalizeColorText(text);
    if (!value || !HasOnlyColorTextChars(*value)) return result;
    // A colour already in the table, in any letter case, stays where it is: the editor turns the
    // current slot's text to upper case, and a lower-case copy of it must not push a value out.
    for (const Slot& s : m_slots) {
        if (SameColor(s.text, *value)) return result;
    }
    int f = 1;
    while (f <= kSlotCount && At(f).locked) ++f;
    if (f > kSlotCount) return result;

    // Walk downwards so that every source is read before it is overwritten; locked slots are
    // skipped on both sides.
    for (int j = kSlotCount; j > f; --j) {
        if (At(j).locked) continue;
        int p = j - 1;
        while (At(p).locked) --p;
        At(j).text = At(p).text;
        result.assigned[static_cast<std::size_t>(j)] = true;
    }
    At(f).text = *value;
    result.assigned[static_cast<std::size_t>(f)] = true;
    result.inserted = true;
    result.firstSlot = f;
    RecomputeAllComponents();
    return result;
}

std::string CSlotTable::ToggleLock(int n) {
    Slot& s = At(n);
    s.locked = !s.locked;
    return LockStatusText(ClampSlot(n), s.locked);
}

namespace {

void SetColor(Slot& s, const Components& c) {
    const auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    s.r = clamp(c.r);
    s.g = clamp(c.g);
    s.b = clamp(c.b);
    s.packed = PackColor(s.r, s.g, s.b);
}

}  // namespace

void CSlotTable::SetCurrentColor(const Components& c) {
    SetColor(Current(), c);
}

void CSlotTable::RecomputeAllComponents() {
    // A text's components are whatever it spells, as the editor shows them; no clamping here.
    for (Slot& s : m_slots) {
        const Components c = ParseComponents(s.text);
        s.r = c.r;
        s.g = c.g;
        s.b = c.b;
        s.packed = PackColor(c.r, c.g, c.b);
    }
}

std::string StartupStatusText() {
    return "初始化完成。\n等待接收新的颜色值。\n所有色值均未锁定。";
}

std::string LockStatusText(int n, bool locked) {
    return "第" + std::to_string(n) + "个色值已经被" + (locked ? "锁定。" : "解锁。") +
           "\n锁定的颜色值将无法自动更新。";
}

std::string CopyStatusText(std::string_view slotText) {
    return "新色值" + std::string(slotText) + "已经植入剪贴板了。";
}

}  // namespace colour
