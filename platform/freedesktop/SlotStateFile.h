// The kept slots in a per-user state file, $XDG_STATE_HOME/Tintpost/slots, as lines of text:
//
//   Tintpost slots 1
//   current=3
//   1=#FF0000 locked
//   2=#00ff00
//   ...
//   8=
//
// The first line names the format; each slot has one line, its text (up to seven colour
// characters, what the hex field lets through) and " locked" when it is locked.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "platform/SlotStore.h"

// The user's state folder ($XDG_STATE_HOME, else ~/.local/state) and the state file's path in it,
// from the environment as it is at the moment of the call.
QString StateHomePath();
QString SlotStateFilePath();

// The file's content for the slots, and the slots a content gives: nothing unless it is the
// whole of such a file, every slot once and nothing else. Taking bytes, not a file, they can be
// tried on any content without a file system.
QByteArray FormatSlotState(const SKeptSlots& slots);
std::optional<SKeptSlots> ParseSlotState(const QByteArray& content);

class CSlotStateFile : public ISlotStore {
public:
    std::optional<SKeptSlots> Load() const override;
    bool Save(const SKeptSlots& slots) override;
    void Forget() override;
};
