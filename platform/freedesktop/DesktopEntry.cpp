#include "platform/freedesktop/DesktopEntry.h"

#include <QFile>
#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/freedesktop/ReplaceFile.h"

namespace desktop {
namespace {

// Characters that an Exec argument may hold only inside double quotes.
bool IsReserved(QChar c) {
    static const QString kReserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#`()");
    return kReserved.contains(c);
}

// Characters that must be escaped by a backslash inside a quoted Exec argument.
bool IsQuotedEscape(QChar c) {
    return c == u'"' || c == u'`' || c == u'$' || c == u'\\';
}

bool HasLineBreakOrNul(const QString& s) {
    return s.contains(u'\n') || s.contains(u'\r') || s.contains(QChar(0));
}

// A desktop entry is small; a file much larger than any entry is not read whole.
constexpr qint64 kMaxEntryBytes = 1 << 20;

// The value escapes: the letter after the backslash, and the character it stands for.
constexpr std::pair<char16_t, char16_t> kValueEscapes[] = {
    {u'\\', u'\\'}, {u'n', u'\n'}, {u't', u'\t'}, {u'r', u'\r'}, {u's', u' '}};

// Appends quoted text to an argument. A field code inside quotes is refused: the quoted text is
// often a script for a shell (sh -c "... %u"), where the target would become shell code. Only
// %%, a literal percent sign, may stand there; it stays doubled until ExpandFieldCodes.
bool AppendQuoted(QString& arg, QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') continue;
        if (i + 1 == text.size() || text[i + 1] != u'%') return false;
        ++i;
    }
    arg += text;
    return true;
}

// The field codes that the target stands for: a file or a URL, alone or as a list.
bool IsTargetCode(QChar c) {
    return c == u'f' || c == u'F' || c == u'u' || c == u'U';
}

}  // namespace

QString EscapeValue(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // Inside the value a space is itself; only readers' trimming at the ends would lose it.
        const bool literalSpace = c == u' ' && i != 0 && i != value.size() - 1;
        const auto* e = std::find_if(std::begin(kValueEscapes), std::end(kValueEscapes),
                                     [c](const auto& p) { return p.second == c; });
        if (e != std::end(kValueEscapes) && !literalSpace) {
            out += u'\\';
            out += QChar(e->first);
        } else {
            out += c;
        }
    }
    return out;
}

QString UnescapeValue(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value[++i];
        const auto* e = std::find_if(std::begin(kValueEscapes), std::end(kValueEscapes),
                                     [next](const auto& p) { return p.first == next; });
        if (e != std::end(kValueEscapes)) {
            out += QChar(e->second);
        } else {
            out += c;
            out += next;
        }
    }
    return out;
}

QString QuoteExecArg(const QString& arg) {
    const bool quote = arg.isEmpty() || std::any_of(arg.begin(), arg.end(), IsReserved);
    QString out;
    if (quote) out += u'"';
    for (const QChar c : arg) {
        if (quote && IsQuotedEscape(c)) out += u'\\';
        if (c == u'%') out += u'%';
        out += c;
    }
    if (quote) out += u'"';
    return out;
}

std::optional<QString> ComposeExec(const QStringList& argv) {
    if (argv.isEmpty() || std::any_of(argv.begin(), argv.end(), HasLineBreakOrNul))
        return std::nullopt;
    QStringList quoted;
    for (const QString& a : argv) quoted << QuoteExecArg(a);
    return quoted.join(u' ');
}

std::optional<QByteArray> ComposeEntry(const SEntry& entry) {
    const std::optional<QString> exec = ComposeExec(entry.exec);
    if (!exec || HasLineBreakOrNul(entry.name) || HasLineBreakOrNul(entry.path) ||
        HasLineBreakOrNul(entry.icon))
        return std::nullopt;
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\n");
    const auto line = [&text](const char* key, const QString& value) {
        text += QLatin1String(key) + u'=' + EscapeValue(value) + u'\n';
    };
    line("Name", entry.name);
    line("Exec", *exec);
    if (!entry.path.isEmpty()) line("Path", entry.path);
    if (!entry.comment.isEmpty()) line("Comment", entry.comment);
    if (!entry.icon.isEmpty()) line("Icon", entry.icon);
    return text.toUtf8();
}

bool WriteEntry(const QString& file, const SEntry& entry, QFileDevice::Permissions permissions) {
    const std::optional<QByteArray> content = ComposeEntry(entry);
    return content && ReplaceFile(file, *content, permissions);
}

std::optional<QStringList> ParseExec(const QString& exec) {
    QStringList args;
    QString current;
    bool inArg = false;  // an argument has begun, even if it is still empty ("")
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inArg) args << current;
            current.clear();
            inArg = false;
            continue;
        }
        inArg = true;
        if (c == u'"') {
            QString quoted;
            for (++i;; ++i) {
                if (i >= exec.size()) return std::nullopt;
                const QChar q = exec[i];
                if (q == u'"') break;
                if (q == u'\\' && i + 1 < exec.size() && IsQuotedEscape(exec[i + 1])) {
                    quoted += exec[++i];
                } else {
                    quoted += q;
                }
            }
            if (!AppendQuoted(current, quoted)) return std::nullopt;
        } else if (c == u'\'') {
            const qsizetype end = exec.indexOf(u'\'', i + 1);
            if (end < 0 || !AppendQuoted(current, QStringView(exec).mid(i + 1, end - i - 1)))
                return std::nullopt;
            i = end;
        } else if (c == u'\\' && i + 1 < exec.size()) {
            current += exec[++i];
        } else {
            current += c;
        }
    }
    if (inArg) args << current;
    if (args.isEmpty()) return std::nullopt;
    return args;
}

QStringList ExpandFieldCodes(const QStringList& args, const QString& target) {
    QStringList out;
    for (const QString& arg : args) {
        QString expanded;
        bool kept = false;  // the argument holds something besides dropped codes
        for (qsizetype i = 0; i < arg.size(); ++i) {
            if (arg[i] != u'%' || i + 1 == arg.size()) {
                expanded += arg[i];
                kept = true;
                continue;
            }
            const QChar code = arg[++i];
            if (code == u'%') {
                expanded += u'%';
                kept = true;
            } else if (IsTargetCode(code)) {
                expanded += target;
                kept = true;
            }
        }
        if (kept) out << expanded;
    }
    return out;
}

bool TakesTarget(const QStringList& args) {
    for (const QString& arg : args) {
        for (qsizetype i = 0; i + 1 < arg.size(); ++i) {
            if (arg[i] != u'%') continue;
            if (IsTargetCode(arg[i + 1])) return true;
            ++i;  // the code's letter, or the second % of %%
        }
    }
    return false;
}

std::optional<QString> ReadKey(const QString& file, const QString& key) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return std::nullopt;
    const QString text = QString::fromUtf8(in.read(kMaxEntryBytes));
    bool inGroup = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#')) continue;
        if (trimmed.startsWith(u'[')) {
            inGroup = trimmed == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inGroup) continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || line.left(eq).trimmed() != key) continue;
        QStringView value = line.mid(eq + 1);
        while (!value.isEmpty() && (value.front() == u' ' || value.front() == u'\t'))
            value = value.mid(1);
        return UnescapeValue(value.toString());
    }
    return std::nullopt;
}

std::optional<QStringList> ReadCommand(const QString& file, const QString& target) {
    const std::optional<QString> exec = ReadKey(file, QStringLiteral("Exec"));
    if (!exec) return std::nullopt;
    const std::optional<QStringList> args = ParseExec(*exec);
    if (!args) return std::nullopt;
    QStringList argv = ExpandFieldCodes(*args, target);
    if (argv.isEmpty()) return std::nullopt;
    return argv;
}

}  // namespace desktop
