#include "platform/freedesktop/SlotStateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <algorithm>
#include <charconv>

#include "colour/ColorText.h"
#include "platform/freedesktop/ReplaceFile.h"
#include "platform/freedesktop/XdgHome.h"

namespace {

constexpr char kFirstLine[] = "Tintpost slots 1";
constexpr char kLocked[] = " locked";
// Ten short lines; anything longer is not ours, and a huge file must not be read whole.
constexpr qint64 kMaxFileBytes = 1024;
// What the hex field holds at most.
constexpr qsizetype kLongestSlotText = 7;

// A whole decimal number in 1..kSlotCount and nothing else.
std::optional<int> SlotNumber(const QByteArray& text) {
    int n = 0;
    const char* last = text.constData() + text.size();
    const auto [end, ec] = std::from_chars(text.constData(), last, n, 10);
    if (ec != std::errc() || end != last || text.size() != 1) return std::nullopt;
    if (n < 1 || n > colour::kSlotCount) return std::nullopt;
    return n;
}

bool IsSlotText(const QByteArray& text) {
    return text.size() <= kLongestSlotText &&
           std::all_of(text.begin(), text.end(), colour::IsColorTextChar);
}

}  // namespace

QString StateHomePath() {
    return XdgHome("XDG_STATE_HOME", QStringLiteral(".local/state"));
}

QString SlotStateFilePath() {
    return StateHomePath() + QStringLiteral("/Tintpost/slots");
}

QByteArray FormatSlotState(const SKeptSlots& slots) {
    QByteArray out = kFirstLine;
    out += "\ncurrent=" + QByteArray::number(std::clamp(slots.current, 1, colour::kSlotCount));
    out += '\n';
    for (int n = 1; n <= colour::kSlotCount; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        // A text that could not have come from a slot is written as none, so that the file
        // always reads back.
        QByteArray text = QByteArray::fromStdString(slots.texts[i]);
        if (!IsSlotText(text)) text.clear();
        out += QByteArray::number(n) + '=' + text;
        if (slots.locked[i]) out += kLocked;
        out += '\n';
    }
    return out;
}

std::optional<SKeptSlots> ParseSlotState(const QByteArray& content) {
    // A file cut short lacks its last line break at least.
    if (!content.endsWith('\n')) return std::nullopt;
    const QList<QByteArray> lines = content.first(content.size() - 1).split('\n');
    if (lines.size() != 2 + colour::kSlotCount || lines[0] != kFirstLine) return std::nullopt;
    SKeptSlots slots;
    if (!lines[1].startsWith("current=")) return std::nullopt;
    const std::optional<int> current = SlotNumber(lines[1].mid(8));
    if (!current) return std::nullopt;
    slots.current = *current;
    for (int n = 1; n <= colour::kSlotCount; ++n) {
        const QByteArray& line = lines[n + 1];
        const qsizetype eq = line.indexOf('=');
        if (eq < 0 || SlotNumber(line.left(eq)) != n) return std::nullopt;
        QByteArray text = line.mid(eq + 1);
        const auto i = static_cast<std::size_t>(n - 1);
        if (text.endsWith(kLocked)) {
            slots.locked[i] = true;
            text.chop(static_cast<qsizetype>(sizeof kLocked - 1));
        }
        if (!IsSlotText(text)) return std::nullopt;
        slots.texts[i] = text.toStdString();
    }
    return slots;
}

std::optional<SKeptSlots> CSlotStateFile::Load() const {
    const QString path = SlotStateFilePath();
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray content = file.read(kMaxFileBytes + 1);
    if (content.size() > kMaxFileBytes) return std::nullopt;
    return ParseSlotState(content);
}

bool CSlotStateFile::Save(const SKeptSlots& slots) {
    const QString path = SlotStateFilePath();
    if (!QDir().mkpath(QFileInfo(path).path())) return false;
    // Whatever stands at the path, a link included, is replaced, never written through; the
    // colours are the user's own business.
    return ReplaceFile(path, FormatSlotState(slots),
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void CSlotStateFile::Forget() {
    // Removes the name: a link goes, and what it leads to stays.
    QFile::remove(SlotStateFilePath());
}
