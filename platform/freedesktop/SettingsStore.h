// The program's four settings, kept in a per-user file $XDG_CONFIG_HOME/Tintpost/settings as
// "Name=decimal" lines. Whether the file exists plays the part of a settings key: only the
// start-up reading creates it, and every other access does nothing when it is missing. No
// operation reports an error; a file that cannot be read or written gives the defaults.
#pragma once

#include <QPoint>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>

// The user's configuration folder ($XDG_CONFIG_HOME, else ~/.config) and the settings file's
// path in it, from the environment as it is at the moment of the call.
QString ConfigHomePath();
QString SettingsFilePath();

// A setting by name, with the type it is read and written as. Flags are written as 0 or 1 but
// stored numbers other than those are kept: the start-up reading tells 1 from other non-zero
// values.
template <class T>
struct SettingKey {
    std::size_t index;  // into the store's table of names and defaults
};

namespace setting {
inline constexpr SettingKey<bool> kMinimize{0};      // "Minimize": start hidden
inline constexpr SettingKey<bool> kSmallWindow{1};   // "SmallWindow": floating window at start
inline constexpr SettingKey<std::int32_t> kLeft{2};  // the floating window's place
inline constexpr SettingKey<std::int32_t> kTop{3};
}  // namespace setting

class CSettingsStore {
public:
    // The value, or its default when the file or the value is missing or unreadable.
    bool Get(SettingKey<bool> key) const;
    std::int32_t Get(SettingKey<std::int32_t> key) const;
    // Writes into an existing file only; a missing file means the settings were never set up.
    void Set(SettingKey<bool> key, bool value);
    void Set(SettingKey<std::int32_t> key, std::int32_t value);

    // Start-up: creates the file (and its folder) when missing; writes "Minimize" = 1 when it is
    // absent. Answers whether to start hidden: exactly when "Minimize" is 1. No when the file can
    // neither be found nor created.
    bool ReadStartHidden();

    // Whether to show the floating picker window at start; off when the file or value is missing.
    bool ReadSmallWindow() const { return Get(setting::kSmallWindow); }
    // The options page's "start hidden" tick; ticked when the file or value is missing.
    bool ReadMinimizeOption() const { return Get(setting::kMinimize); }
    void WriteMinimize(bool flag) { Set(setting::kMinimize, flag); }
    void WriteSmallWindow(bool flag) { Set(setting::kSmallWindow, flag); }

    // The floating picker window's top-left corner. Nothing when the file is missing; an absent
    // coordinate reads as 0.
    std::optional<QPoint> ReadPickerPosition() const;
    // Both coordinates in one write.
    void WritePickerPosition(QPoint topLeft);
};
