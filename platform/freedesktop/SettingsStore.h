// The program's settings, kept in a per-user file $XDG_CONFIG_HOME/Tintpost/settings as
// "Name=decimal" lines; the file's existence is the settings' existence.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "platform/Settings.h"

// The user's configuration folder ($XDG_CONFIG_HOME, else ~/.config) and the settings file's
// path in it, from the environment as it is at the moment of the call.
QString ConfigHomePath();
QString SettingsFilePath();

// The values that a settings file's content gives, in the order the file lists them (Minimize,
// SmallWindow, left, top, KeepSlots): a "Name=decimal" line of one of the names sets its value, or
// unsets it when the number is not a decimal within int32; the last line of a name decides.
// Lines of other names and without '=' are ignored. The store parses what it reads of the file
// with it; taking bytes, not a file, it can be tried on any content without a file system.
using SettingValues = std::array<std::optional<std::int32_t>, 5>;
SettingValues ParseSettings(const QByteArray& content);

class CSettingsStore : public ISettings {
public:
    bool Get(SettingKey<bool> key) const override;
    std::int32_t Get(SettingKey<std::int32_t> key) const override;
    bool Set(SettingKey<bool> key, bool value) override;
    bool Set(SettingKey<std::int32_t> key, std::int32_t value) override;
    bool ReadStartHidden() override;
    std::optional<QPoint> ReadPickerPosition() const override;
    bool WritePickerPosition(QPoint topLeft) override;
};
