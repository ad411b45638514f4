// The eight numbered colour slots, their locks and the current slot. Plain data and rules; the
// main window shows what this table reports as changed.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "colour/ColorText.h"

namespace colour {

inline constexpr int kSlotCount = 8;

struct Slot {
    std::string text;
    int r = 0;
    int g = 0;
    int b = 0;
    PackedColor packed = 0;
    bool locked = false;
};

// What InsertValue did: nothing, or the slot that took the value and every slot whose text was
// written (that slot and the unlocked ones below it).
struct InsertResult {
    bool inserted = false;
    int firstSlot = 0;
    std::array<bool, kSlotCount + 1> assigned{};  // indexed by slot number 1..8
};

class CSlotTable {
public:
    // Slot numbers are 1..8 throughout; anything else is clamped into that range.
    Slot& At(int n);
    const Slot& At(int n) const;

    int CurrentSlot() const { return m_current; }
    void SetCurrentSlot(int n);
    Slot& Current() { return At(m_current); }
    const Slot& Current() const { return At(m_current); }

    void LoadDefaultSlots();
    // Takes a value into the first unlocked slot and pushes the unlocked ones below it down;
    // refused when it is no colour value, when a slot already holds its colour (SameColor) or
    // when every slot is locked.
    InsertResult InsertValue(std::string_view text);
    // Flips the lock of slot n and gives the status text that reports it.
    std::string ToggleLock(int n);
    // Gives the current slot the colour of three components, each clamped to 0..255; its text
    // is the editor's to compose.
    void SetCurrentColor(const Components& c);
    void RecomputeAllComponents();

private:
    std::array<Slot, kSlotCount> m_slots{};
    int m_current = 1;
};

// The texts of the status area.
std::string StartupStatusText();
std::string LockStatusText(int n, bool locked);
std::string CopyStatusText(std::string_view slotText);

}  // namespace colour
