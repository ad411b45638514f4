#include "platform/freedesktop/SettingsStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>

#include "platform/freedesktop/ReplaceFile.h"
#include "platform/freedesktop/XdgHome.h"

namespace {

enum class SettingType { Flag, Int32 };

// A key of either type as the file holds it: a name and a number.
struct SettingDef {
    const char* name;
    SettingType type;
    std::int32_t fallback;  // what a missing file or value stands for
};

constexpr SettingDef Def(SettingKey<bool> key) {
    return {key.name, SettingType::Flag, key.fallback ? 1 : 0};
}

constexpr SettingDef Def(SettingKey<std::int32_t> key) {
    return {key.name, SettingType::Int32, key.fallback};
}

// Every setting, in the order the file lists them.
constexpr std::array kSettings{Def(setting::kMinimize), Def(setting::kSmallWindow),
                               Def(setting::kLeft), Def(setting::kTop), Def(setting::kKeepSlots)};
constexpr std::size_t kSettingCount = kSettings.size();

// A key's place in kSettings, by its name; kSettingCount for a key that is not among them.
template <class T>
constexpr std::size_t IndexOf(SettingKey<T> key) {
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        if (std::string_view(kSettings[i].name) == key.name) return i;
    }
    return kSettingCount;
}

using Values = SettingValues;
static_assert(std::tuple_size_v<Values> == kSettingCount);

// Five short lines; anything longer is not ours, and a huge file must not be read whole.
constexpr qint64 kMaxFileBytes = 4096;

std::optional<std::int32_t> ParseValue(const QByteArray& text) {
    const QByteArray t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    const char* first = t.constData();
    const char* last = first + t.size();
    // from_chars takes no plus sign, but it would take a minus sign after the one skipped.
    if (*first == '+' && t.size() > 1 && t[1] != '-') ++first;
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
    return ParseSettings(file.read(kMaxFileBytes));
}

// A save killed before its rename leaves its temporary file behind, named after the file with a
// dot and six letters (by ReplaceFile; QSaveFile, which saved before it, names them the same).
// Only names of that form are ours to remove, and only old ones: a young one may be another
// instance's save that is still under way.
constexpr int kOrphanAgeSeconds = 10;

void RemoveOrphanedTemporaries(const QString& path) {
    const QFileInfo target(path);
    const QString prefix = target.fileName() + u'.';
    const QDateTime cutoff = QDateTime::currentDateTimeUtc().addSecs(-kOrphanAgeSeconds);
    // The names are matched here rather than by a name filter, which would compile a regular
    // expression at every start.
    const QFileInfoList entries =
        target.dir().entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (name.size() != prefix.size() + 6 || !name.startsWith(prefix)) continue;
        const QString suffix = name.mid(prefix.size());
        const bool letters = std::all_of(suffix.begin(), suffix.end(), [](QChar c) {
            return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        });
        if (!letters || entry.isSymLink() || entry.lastModified().toUTC() > cutoff) continue;
        QFile::remove(entry.filePath());
    }
}

// The new content goes to a temporary file that is renamed over the old one, so a crash or a
// full disk never leaves half a file behind. The folder is the program's own: a link that the
// user put in the file's place (into a folder of kept dotfiles, say) stays, and the file it leads
// to is the one replaced.
bool Save(const QString& linkOrPath, const Values& values) {
    const QFileInfo info(linkOrPath);
    const QString path = info.isSymLink() && info.isFile() ? info.canonicalFilePath() : linkOrPath;
    QByteArray content;
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        if (!values[i]) continue;
        content += kSettings[i].name;
        content += '=';
        content += QByteArray::number(*values[i]);
        content += '\n';
    }
    if (!ReplaceFile(path, content)) return false;
    RemoveOrphanedTemporaries(path);
    return true;
}

std::int32_t Stored(const SettingDef& def, std::int32_t value) {
    return def.type == SettingType::Flag ? (value != 0 ? 1 : 0) : value;
}

// Writes into an existing file only; a missing file means the settings were never set up. A key
// the file does not hold is never kept.
bool Write(std::initializer_list<std::pair<std::size_t, std::int32_t>> changes) {
    const QString path = SettingsFilePath();
    std::optional<Values> values = Load(path);
    if (!values) return false;
    for (const auto& [index, value] : changes) {
        if (index >= kSettingCount) return false;
        (*values)[index] = Stored(kSettings[index], value);
    }
    return Save(path, *values);
}

std::int32_t ValueOrDefault(const Values& values, std::size_t index) {
    return values[index].value_or(kSettings[index].fallback);
}

template <class T>
std::int32_t ReadOrDefault(SettingKey<T> key) {
    const std::size_t index = IndexOf(key);
    const std::optional<Values> values = Load(SettingsFilePath());
    return values && index < kSettingCount ? ValueOrDefault(*values, index) : Def(key).fallback;
}

}  // namespace

SettingValues ParseSettings(const QByteArray& content) {
    SettingValues values;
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

QString ConfigHomePath() {
    return XdgHome("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

QString SettingsFilePath() {
    return ConfigHomePath() + QStringLiteral("/Tintpost/settings");
}

bool CSettingsStore::Get(SettingKey<bool> key) const {
    return ReadOrDefault(key) != 0;
}

std::int32_t CSettingsStore::Get(SettingKey<std::int32_t> key) const {
    return ReadOrDefault(key);
}

bool CSettingsStore::Set(SettingKey<bool> key, bool value) {
    return Write({{IndexOf(key), value ? 1 : 0}});
}

bool CSettingsStore::Set(SettingKey<std::int32_t> key, std::int32_t value) {
    return Write({{IndexOf(key), value}});
}

bool CSettingsStore::ReadStartHidden() {
    const QString path = SettingsFilePath();
    constexpr std::size_t minimize = IndexOf(setting::kMinimize);
    if (!QFileInfo::exists(path)) {
        if (!QDir().mkpath(QFileInfo(path).path())) return false;
        Values values;
        values[minimize] = kSettings[minimize].fallback;
        return Save(path, values) && *values[minimize] == 1;
    }
    std::optional<Values> values = Load(path);
    if (!values) return false;
    if (!(*values)[minimize]) {
        (*values)[minimize] = kSettings[minimize].fallback;
        Save(path, *values);
    }
    return *(*values)[minimize] == 1;
}

std::optional<QPoint> CSettingsStore::ReadPickerPosition() const {
    const std::optional<Values> values = Load(SettingsFilePath());
    if (!values) return std::nullopt;
    return QPoint(ValueOrDefault(*values, IndexOf(setting::kLeft)),
                  ValueOrDefault(*values, IndexOf(setting::kTop)));
}

bool CSettingsStore::WritePickerPosition(QPoint topLeft) {
    return Write({{IndexOf(setting::kTop), topLeft.y()}, {IndexOf(setting::kLeft), topLeft.x()}});
}
