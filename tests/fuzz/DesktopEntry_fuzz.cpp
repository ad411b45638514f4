// libFuzzer target for desktop entries: the value escapes, the Exec line's quoting both ways and
// the field codes, and the reading of whole files that other programs wrote. The first byte of
// an input says how the rest becomes text: an odd byte takes the rest as UTF-16 code units (so
// lone surrogates and every other code unit reach the functions), an even one as UTF-8. The text
// is used three ways:
//   - as a value and as an Exec line written by hand: no crash, and a line that parses composes
//     back into a line that parses to the same arguments (their % doubled, as composing takes
//     literal arguments);
//   - as an argument vector, split at its first character: composing and parsing give the vector
//     back, from a line written by hand too, through the Exec text, and, when the first byte's bits
//     1 to 3 are 0, through a whole entry written to a file and read as a launch reads it;
//   - when those bits are 1, the rest of the input as a desktop file of some other program, read
//     as a launch reads a handler's entry.
// The files are one input in eight each: every read of one costs as much as a few dozen inputs
// that stay in memory, since the reader sets aside a buffer for a whole entry.
// A broken property aborts with the line of its check. The library's code is built with Qt's
// assertions on, so an index past the end of a string fails too, even where ASan would see
// nothing (a QString's buffer ends in a NUL that belongs to it).
#include <sys/mman.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/freedesktop/DesktopEntry.h"

namespace {

[[noreturn]] void Fail(const char* what, int line) {
    std::fprintf(stderr, "DesktopEntry_fuzz: %s (line %d)\n", what, line);
    std::abort();
}
#define CHECK(cond)                         \
    do {                                    \
        if (!(cond)) Fail(#cond, __LINE__); \
    } while (0)

// A target with characters that the quoting and the shell would both take for something else.
const QString kTarget = QStringLiteral("https://example.org/a b?c=%41&d='\"$`\\;");

// The entries are written to an anonymous file in memory and read back by its /proc name, so a
// run leaves nothing behind, even when it ends in a crash.
class CScratchFile {
public:
    CScratchFile() : m_fd(memfd_create("DesktopEntry_fuzz", MFD_CLOEXEC)) {
        if (m_fd < 0) Fail("memfd_create", __LINE__);
        m_path = QStringLiteral("/proc/self/fd/%1").arg(m_fd);
    }
    const QString& Put(const QByteArray& content) const {
        if (ftruncate(m_fd, 0) != 0 ||
            pwrite(m_fd, content.constData(), static_cast<size_t>(content.size()), 0) !=
                content.size())
            Fail("writing the scratch file", __LINE__);
        return m_path;
    }

private:
    int m_fd;
    QString m_path;
};

const CScratchFile& Scratch() {
    static const CScratchFile file;
    return file;
}

bool HasLineBreakOrNul(const QString& s) {
    return s.contains(u'\n') || s.contains(u'\r') || s.contains(QChar(0));
}

// What composing makes of a literal argument: each % doubled, the rest as it is.
QStringList Doubled(QStringList args) {
    for (QString& a : args) a.replace(u'%', QStringLiteral("%%"));
    return args;
}

QStringList WithoutEmpty(QStringList args) {
    args.removeAll(QString());
    return args;
}

// A text as it comes back from inside a UTF-8 file: lone surrogates become replacement
// characters. Behind a character of its own, since a decoder takes a leading U+FEFF for a
// byte order mark and drops it.
QString ThroughUtf8(const QString& s) {
    return QString::fromUtf8('.' + s.toUtf8()).mid(1);
}

// An argument as people write them by hand, in the two ways other than ours that the parser
// takes: in single quotes (a quote inside as '\'' ), or with every character after a backslash.
// Inside quotes, where no field code may stand, a percent sign is written %%, as ours are.
QString ByHand(const QString& arg, bool singleQuotes) {
    if (singleQuotes) {
        QString quoted = Doubled({arg}).front();
        return u'\'' + quoted.replace(u'\'', QStringLiteral("'\\''")) + u'\'';
    }
    QString out;
    for (const QChar c : arg) out += QStringLiteral("\\") + c;
    return out;
}

// A vector composed of literal arguments holds no field code, so expanding it gives it back; an
// empty argument may be dropped on the way, as one made of dropped codes is.
bool GivesBack(const QStringList& expanded, const QStringList& argv) {
    return expanded == argv || expanded == WithoutEmpty(argv);
}

void CheckValue(const QString& value) {
    desktop::UnescapeValue(value);
    const QString escaped = desktop::EscapeValue(value);
    CHECK(desktop::UnescapeValue(escaped) == value);
    // One line, and nothing at either end that a reader would trim.
    CHECK(!escaped.contains(u'\n') && !escaped.contains(u'\r') && !escaped.contains(u'\t'));
    CHECK(!escaped.startsWith(u' ') && !escaped.endsWith(u' '));
}

// An Exec line as another program may have written it.
void CheckExecLine(const QString& exec) {
    const std::optional<QStringList> args = desktop::ParseExec(exec);
    if (!args) return;
    CHECK(!args->isEmpty());
    desktop::TakesTarget(*args);
    desktop::ExpandFieldCodes(*args, kTarget);
    // Composing takes literal arguments, so the field codes come back with their % doubled.
    const std::optional<QString> again = desktop::ComposeExec(*args);
    CHECK(again.has_value() == !std::any_of(args->begin(), args->end(), HasLineBreakOrNul));
    if (again) CHECK(desktop::ParseExec(*again) == Doubled(*args));
}

// An Exec line written by hand, our quoting and the other ways mixed: any character may stand
// in an argument there, a line break too.
void CheckByHand(const QStringList& argv) {
    QStringList line;
    QStringList expected;
    for (qsizetype i = 0; i < argv.size(); ++i) {
        const QString& a = argv[i];
        if (i % 3 == 0) {
            line << desktop::QuoteExecArg(a);
            expected << Doubled({a});
        } else {
            // An empty argument is written only as quotes.
            const bool singleQuotes = i % 3 == 1 || a.isEmpty();
            line << ByHand(a, singleQuotes);
            expected << (singleQuotes ? Doubled({a}).front() : a);
        }
    }
    CHECK(desktop::ParseExec(line.join(u' ')) == expected);
}

void CheckArgv(const QStringList& argv, const QString& name, bool throughFile) {
    CheckByHand(argv);
    const std::optional<QString> exec = desktop::ComposeExec(argv);
    const bool composable =
        !argv.isEmpty() && !std::any_of(argv.begin(), argv.end(), HasLineBreakOrNul);
    CHECK(exec.has_value() == composable);
    if (!exec) return;
    const std::optional<QStringList> parsed = desktop::ParseExec(*exec);
    CHECK(parsed == Doubled(argv));
    CHECK(!desktop::TakesTarget(*parsed));
    CHECK(GivesBack(desktop::ExpandFieldCodes(*parsed, kTarget), argv));
    if (!throughFile) return;

    // The whole way: an entry written and read back as a launch reads it.
    const desktop::SEntry entry{name, argv, argv.last(), argv.first()};
    const std::optional<QByteArray> file = desktop::ComposeEntry(entry);
    CHECK(file.has_value() == (!HasLineBreakOrNul(name) && !HasLineBreakOrNul(entry.path)));
    if (!file) return;
    const QString& path = Scratch().Put(*file);
    // The other values go through the same escapes as the name.
    CHECK(desktop::ReadKey(path, QStringLiteral("Name")) == ThroughUtf8(name));
    CHECK(desktop::ReadKey(path, QStringLiteral("Exec")) == ThroughUtf8(*exec));
    QStringList clean;
    for (const QString& a : argv) clean << ThroughUtf8(a);
    const std::optional<QStringList> command = desktop::ReadCommand(path, kTarget);
    if (WithoutEmpty(clean).isEmpty())
        CHECK(!command || GivesBack(*command, clean));
    else
        CHECK(command && GivesBack(*command, clean));
}

// A file that some other program wrote, read as a launch reads the handler's entry.
void CheckForeignFile(const QByteArray& bytes) {
    const QString& path = Scratch().Put(bytes);
    if (const std::optional<QString> exec = desktop::ReadKey(path, QStringLiteral("Exec")))
        CheckExecLine(*exec);
    if (const std::optional<QStringList> command = desktop::ReadCommand(path, kTarget))
        CHECK(!command->isEmpty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char* rest = reinterpret_cast<const char*>(data + 1);
    const qsizetype restSize = static_cast<qsizetype>(size - 1);
    QString text;
    if (data[0] & 1) {
        text.resize(restSize / 2);
        std::memcpy(text.data(), rest, static_cast<std::size_t>(text.size()) * sizeof(QChar));
    } else {
        text = QString::fromUtf8(rest, restSize);
    }

    const int files = (data[0] >> 1) & 7;

    CheckValue(text);
    CheckExecLine(text);
    if (!text.isEmpty()) {
        const QStringList argv = text.mid(1).split(text.front());
        CheckArgv(argv, text.mid(1), files == 0);
    }
    if (files == 1) CheckForeignFile(QByteArray(rest, restSize));
    return 0;
}
