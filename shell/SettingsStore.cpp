#include "shell/SettingsStore.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>

namespace {

// Flags are written as 0 or 1 but read back as whatever number is stored, since "start hidden"
// tests for exactly 1 while the options page treats every non-zero value as ticked.
enum class SettingType { Flag, Int32 };

struct SettingDef {
    const char* name;
    SettingType type;
    std::int32_t fallback;  // what a missing file or value stands for
};

enum Setting : std::size_t { kMinimize, kSmallWindow, kLeft, kTop, kSettingCount };

constexpr std::array<SettingDef, kSettingCount> kSettings{{
    {"Minimize", SettingType::Flag, 1},
    {"SmallWindow", SettingType::Flag, 0},
    {"left", SettingType::Int32, 0},
    {"top", SettingType::Int32, 0},
}};

using Values = std::array<std::optional<std::int32_t>, kSettingCount>;

// Four short lines; anything longer is not ours, and a huge file must not be read whole.
constexpr qint64 kMaxFileBytes = 4096;

std::optional<std::int32_t> ParseValue(const QByteArray& text) {
    const QByteArray t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    const char* first = t.constData();
    const char* last = first + t.size();
    if (*first == '+') ++first;  // from_chars takes no plus sign
    long long v = 0;
    const auto [end, ec] = std::from_chars(first, last, v, 10);
    if (ec != std::errc() || end != last) return std::nullopt;
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

// Nothing when the file cannot be opened: to the callers that is the same as a missing file.
std::optional<Values> Load(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    Values values;
    const QByteArray content = file.read(kMaxFileBytes);
    for (const QByteArray& line : content.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0) continue;
        const QByteArray name = line.left(eq).trimmed();
        for (std::size_t i = 0; i < kSettingCount; ++i) {
            if (name == kSettings[i].name) values[i] = ParseValue(line.mid(eq + 1));
        }
    }
    return values;
}

// The new content goes to a temporary file that is renamed over the old one, so a crash or a
// full disk never leaves half a file behind.
bool Save(const QString& path, const Values& values) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QByteArray content;
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        if (!values[i]) continue;
        content += kSettings[i].name;
        content += '=';
        content += QByteArray::number(*values[i]);
        content += '\n';
    }
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::int32_t Stored(const SettingDef& def, std::int32_t value) {
    return def.type == SettingType::Flag ? (value != 0 ? 1 : 0) : value;
}

// Writes into an existing file only; a missing file means the settings were never set up.
void Write(std::initializer_list<std::pair<Setting, std::int32_t>> changes) {
    const QString path = SettingsFilePath();
    std::optional<Values> values = Load(path);
    if (!values) return;
    for (const auto& [setting, value] : changes)
        (*values)[setting] = Stored(kSettings[setting], value);
    Save(path, *values);
}

std::int32_t ValueOrDefault(const Values& values, Setting s) {
    return values[s].value_or(kSettings[s].fallback);
}

std::int32_t ReadOrDefault(Setting s) {
    const std::optional<Values> values = Load(SettingsFilePath());
    return values ? ValueOrDefault(*values, s) : kSettings[s].fallback;
}

}  // namespace

QString SettingsFilePath() {
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG base directory rules say.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + "/.config";
    return base + "/Tintpost/settings";
}

bool ReadStartHidden() {
    const QString path = SettingsFilePath();
    if (!QFileInfo::exists(path)) {
        if (!QDir().mkpath(QFileInfo(path).path())) return false;
        Values values;
        values[kMinimize] = kSettings[kMinimize].fallback;
        return Save(path, values) && *values[kMinimize] == 1;
    }
    std::optional<Values> values = Load(path);
    if (!values) return false;
    if (!(*values)[kMinimize]) {
        (*values)[kMinimize] = kSettings[kMinimize].fallback;
        Save(path, *values);
    }
    return *(*values)[kMinimize] == 1;
}

bool ReadSmallWindow() {
    return ReadOrDefault(kSmallWindow) != 0;
}
bool ReadMinimizeOption() {
    return ReadOrDefault(kMinimize) != 0;
}

void WriteMinimize(bool flag) {
    Write({{kMinimize, flag ? 1 : 0}});
}
void WriteSmallWindow(bool flag) {
    Write({{kSmallWindow, flag ? 1 : 0}});
}

std::optional<QPoint> ReadPickerPosition() {
    const std::optional<Values> values = Load(SettingsFilePath());
    if (!values) return std::nullopt;
    return QPoint(ValueOrDefault(*values, kLeft), ValueOrDefault(*values, kTop));
}

void WritePickerPosition(QPoint topLeft) {
    Write({{kTop, topLeft.y()}, {kLeft, topLeft.x()}});
}
