// The slot table kept from one run to the next, for users who ask for it: the eight texts, their
// locks and the current slot. The real store is a per-user state file; the main window reads and
// writes it through this interface only, and only while keeping is switched on.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "colour/SlotTable.h"

struct SKeptSlots {
    std::array<std::string, colour::kSlotCount> texts;  // as the slots held them, half-typed too
    std::array<bool, colour::kSlotCount> locked{};
    int current = 1;  // 1..kSlotCount
    friend bool operator==(const SKeptSlots&, const SKeptSlots&) = default;
};

class ISlotStore {
public:
    virtual ~ISlotStore() = default;

    // What was kept; nothing when nothing was, or when what is there is broken, foreign or cut
    // short (such a file is left as it is).
    virtual std::optional<SKeptSlots> Load() const = 0;
    // Replaces what was kept in one step: a crash leaves the old state or the new one. False
    // when it could not be kept.
    virtual bool Save(const SKeptSlots& slots) = 0;
    // Forgets what was kept, once keeping is switched off.
    virtual void Forget() = 0;
};
