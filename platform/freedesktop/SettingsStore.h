// The program's settings, kept in a per-user file $XDG_CONFIG_HOME/Tintpost/settings as
// "Name=decimal" lines; the file's existence is the settings' existence.
#pragma once

#include <QString>

#include "platform/Settings.h"

// The user's configuration folder ($XDG_CONFIG_HOME, else ~/.config) and the settings file's
// path in it, from the environment as it is at the moment of the call.
QString ConfigHomePath();
QString SettingsFilePath();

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
