// The program's settings, as the windows see them. The real store is a per-user file; the
// windows only read and write values through this interface.
//
// Whether the settings exist at all plays the part of a settings key: only the start-up reading
// creates them, and every other access does nothing when they are missing. Reads report no
// error: settings that cannot be read give the defaults. Writes answer whether the value was
// kept, so that the options page can say when it was not.
#pragma once

#include <QPoint>
#include <cstdint>
#include <optional>

// A setting by name, with the type it is read and written as and the value that stands for it
// while it is missing. Flags are written as 0 or 1 but stored numbers other than those are kept:
// the start-up reading tells 1 from other non-zero values.
template <class T>
struct SettingKey {
    const char* name;  // what the store keeps it under
    T fallback;
};

namespace setting {
inline constexpr SettingKey<bool> kMinimize{"Minimize", true};         // start hidden
inline constexpr SettingKey<bool> kSmallWindow{"SmallWindow", false};  // floating window at start
inline constexpr SettingKey<std::int32_t> kLeft{"left", 0};  // the floating window's place
inline constexpr SettingKey<std::int32_t> kTop{"top", 0};
// Keep the slots from one run to the next; written only by a user who changes it.
inline constexpr SettingKey<bool> kKeepSlots{"KeepSlots", false};
}  // namespace setting

class ISettings {
public:
    virtual ~ISettings() = default;

    // The value, or its default when the settings or the value are missing or unreadable.
    virtual bool Get(SettingKey<bool> key) const = 0;
    virtual std::int32_t Get(SettingKey<std::int32_t> key) const = 0;
    // Writes into existing settings only; missing settings mean they were never set up. False
    // when the value is not kept: the settings are missing or unreadable, or the save failed.
    virtual bool Set(SettingKey<bool> key, bool value) = 0;
    virtual bool Set(SettingKey<std::int32_t> key, std::int32_t value) = 0;

    // Start-up: creates the settings when missing; writes "Minimize" = 1 when it is absent.
    // Answers whether to start hidden: exactly when "Minimize" is 1. No when the settings can
    // neither be found nor created.
    virtual bool ReadStartHidden() = 0;

    // The floating picker window's top-left corner. Nothing when the settings are missing; an
    // absent coordinate reads as 0.
    virtual std::optional<QPoint> ReadPickerPosition() const = 0;
    // Both coordinates in one write; false as Set.
    virtual bool WritePickerPosition(QPoint topLeft) = 0;

    // Whether to show the floating picker window at start; off when the value is missing.
    bool ReadSmallWindow() const { return Get(setting::kSmallWindow); }
    // The options page's "start hidden" tick; ticked when the value is missing.
    bool ReadMinimizeOption() const { return Get(setting::kMinimize); }
    bool WriteMinimize(bool flag) { return Set(setting::kMinimize, flag); }
    bool WriteSmallWindow(bool flag) { return Set(setting::kSmallWindow, flag); }
};
