// Desktop entries: the quoting of program paths with every character a shell or a launcher could
// take for something else, the way back from the file to the argument vector (GLib's own launcher
// takes it in the e2e tier), and the field codes of entries written by others.
#include "platform/freedesktop/DesktopEntry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "tests/unit/DesktopQuoteCases.h"

namespace {

using desktop_cases::kQuoteCases;
using desktop_cases::QuoteCase;

// Decodes as UTF-8 because the case tables are narrow literals and some of them hold Chinese
// characters.
QString U(const char* s) {
    return QString::fromUtf8(s);
}

// A file that cannot be opened reads as <missing>, so a failed check shows it apart from a file
// that exists but is empty.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class DesktopEntry : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const QString& name) const { return dir.path() + "/" + name; }
    // Opening for writing truncates, so a loop can reuse one name and each round sees only its own
    // content. The file is closed when f goes out of scope, which puts the bytes in place before
    // the caller reads them.
    QString Write(const QString& name, const QByteArray& content) {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return Path(name);
    }
    // Fills name, command, folder and comment in that order and leaves the icon at its default, so
    // a test only has to vary the argument vector.
    static desktop::SEntry Entry(const QStringList& exec) {
        return {QStringLiteral("tintpost"), exec, QStringLiteral("/opt/"), QStringLiteral("/opt/")};
    }

    QTemporaryDir dir;
};

TEST_F(DesktopEntry, QuotesEveryReservedCharacterAndReadsBackTheSameArgument) {
    for (const QuoteCase& c : kQuoteCases) {
        SCOPED_TRACE(c.label);
        // First layer, the quoting of the command line: /opt/$HOME/tp gains double quotes and a
        // backslash before the dollar sign.
        EXPECT_EQ(desktop::QuoteExecArg(U(c.arg)), U(c.exec));
        const QString file = Path(QStringLiteral("%1.desktop").arg(c.label).replace(' ', '_'));
        ASSERT_TRUE(desktop::WriteEntry(file, Entry({U(c.arg)}),
                                        QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // Splitting into lines makes the next check match a whole line, so stray text before or
        // after the expected one fails.
        const QByteArrayList lines = ReadAll(file).split('\n');
        // Second layer, the escapes of a value in the file: the backslash that quoting put before
        // $HOME is doubled, and a backslash in the path itself, already doubled once, ends up as
        // four.
        EXPECT_TRUE(lines.contains(QByteArray(c.fileLine))) << ReadAll(file).constData();
        // Reading undoes both layers. The target passed here must not turn up in the result:
        // /opt/%u/tp is stored as /opt/%%u/tp and comes back with a literal %u.
        EXPECT_EQ(desktop::ReadCommand(file, QStringLiteral("unused")), QStringList{U(c.arg)});
    }
}

TEST_F(DesktopEntry, ALineBreakInTheCommandOrPathWritesNothing) {
    // The breaks stand in the command (line feed, then carriage return), in the folder and in the
    // icon. A comment may hold a line feed, since it is written as an escape; the whole-entry test
    // below relies on that.
    const desktop::SEntry entries[] = {
        Entry({QStringLiteral("/opt/a\nb/tp")}),
        Entry({QStringLiteral("/opt/a\rb/tp")}),
        {QStringLiteral("tp"), {QStringLiteral("/opt/tp")}, QStringLiteral("/opt/a\nb/"), {}},
        {QStringLiteral("tp"), {QStringLiteral("/opt/tp")}, {}, {}, QStringLiteral("a\nb")},
    };
    for (const desktop::SEntry& e : entries) {
        EXPECT_EQ(desktop::ComposeEntry(e), std::nullopt);
        EXPECT_FALSE(desktop::WriteEntry(Path("nl.desktop"), e, QFileDevice::ReadOwner));
        EXPECT_FALSE(QFileInfo::exists(Path("nl.desktop")));
    }
    EXPECT_EQ(desktop::ComposeExec({}), std::nullopt);
}

TEST_F(DesktopEntry, WritesTheWholeEntryWithItsPermissions) {
    // The outer spaces of the name are written as \s, while the space inside the folder stays as
    // it is. The comment holds a real tab and a real line feed besides its backslash, and each of
    // the three gets its own escape.
    const desktop::SEntry e{QStringLiteral(" tp "),
                            {QStringLiteral("/opt/my apps/tp")},
                            QStringLiteral("/opt/my apps/"),
                            QStringLiteral("a\\b\tc\nd")};
    const QString file = Path("tp.desktop");
    ASSERT_TRUE(desktop::WriteEntry(file, e,
                                    QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner | QFileDevice::ReadOther));
    // Comparing the whole file also fixes the order of the keys and the absence of an Icon line
    // while the icon is empty.
    EXPECT_EQ(ReadAll(file),
              "[Desktop Entry]\nType=Application\nName=\\stp\\s\nExec=\"/opt/my apps/tp\"\n"
              "Path=/opt/my apps/\nComment=a\\\\b\\tc\\nd\n");
    desktop::SEntry named = e;
    named.icon = QStringLiteral("example.tintpost.Tintpost");
    EXPECT_TRUE(
        desktop::ComposeEntry(named).value_or("").endsWith("\nIcon=example.tintpost.Tintpost\n"));
    // On Unix, permissions() also reports what the current user may do, in separate flags. The
    // mask drops those, leaving the owner, group and other bits for an exact comparison.
    constexpr auto kModeBits =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFileInfo(file).permissions() & kModeBits,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                  QFileDevice::ReadOther);
    EXPECT_EQ(desktop::ReadKey(file, "Name"), " tp ");
    EXPECT_EQ(desktop::ReadKey(file, "Comment"), "a\\b\tc\nd");
    EXPECT_EQ(desktop::ReadKey(file, "Path"), "/opt/my apps/");
    // An unwritable place fails and leaves nothing behind.
    EXPECT_FALSE(desktop::WriteEntry(Path("missing/tp.desktop"), e, QFileDevice::ReadOwner));
    EXPECT_FALSE(QFileInfo::exists(Path("missing")));
}

TEST_F(DesktopEntry, ParsesExecLinesWrittenByOthers) {
    struct Case {
        const char* exec;
        std::optional<QStringList> args;
    };
    // Field codes pass through parsing untouched. Inside double quotes a backslash is removed only
    // before a double quote, backtick, dollar sign or backslash, so \n there stays two characters;
    // single quotes keep their text as it is. An empty pair of quotes is an argument of its own,
    // while an unclosed quote or a blank line gives no result.
    const Case cases[] = {
        {"firefox-esr %u", QStringList{"firefox-esr", "%u"}},
        {"  a\t b  ", QStringList{"a", "b"}},
        {R"("a b" "" c)", QStringList{"a b", "", "c"}},
        {R"("q\"x\`y\$z\\w\n")", QStringList{R"(q"x`y$z\w\n)"}},
        {R"(sh -c 'echo "$1"' a\ b)", QStringList{"sh", "-c", R"(echo "$1")", "a b"}},
        {R"(pre"mid"post)", QStringList{"premidpost"}},
        {R"("open)", std::nullopt},
        {"'open", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exec);
        EXPECT_EQ(desktop::ParseExec(U(c.exec)), c.args);
    }
}

// A field code inside quotes is refused, as the rules have it: the quoted text is often a script
// for a shell, where the target would become code. Only a literal percent may stand there.
TEST_F(DesktopEntry, FieldCodesTakeTheTargetOrGo) {
    struct Case {
        const char* label;
        const char* exec;
        std::optional<QStringList> argv;
        bool takesTarget;
    };
    // The space shows that the target stays within one argument, and %41 that its own percent
    // signs are not expanded again.
    const QString target = QStringLiteral("https://example.org/a b?x=1&y=%41");
    // clang-format off
    const Case cases[] = {
        {"quoted placeholder", R"(browser "%u")",           std::nullopt, false},
        {"in a quoted script", R"(sh -c "browser %u")",     std::nullopt, false},
        {"in single quotes",   R"(sh -c 'browser %u')",     std::nullopt, false},
        {"inside quoted text", R"(browser "--url=%u")",     std::nullopt, false},
        {"dropped code quoted", R"(browser "%i" %u)",       std::nullopt, false},
        {"lone percent quoted", R"(browser "5%" %u)",       std::nullopt, false},
        {"quoted percent",     R"(browser "100%% off" %u)", {{"browser", "100% off", target}}, true},
        {"bare placeholder",   "browser %U",                {{"browser", target}}, true},
        {"file placeholder",   "browser --new %f",          {{"browser", "--new", target}}, true},
        {"inside an argument", "browser --url=%u",          {{"browser", "--url=" + target}}, true},
        {"none",               "browser --private",         {{"browser", "--private"}}, false},
        {"dropped codes",      "browser %i %c %k %d %D %n %N %v %m %x %u",
                               {{"browser", target}}, true},
        {"dropped inline",     "browser --name=%c %u",      {{"browser", "--name=", target}}, true},
        {"literal percent",    R"(browser 100%% "%%u" %u)", {{"browser", "100%", "%u", target}}, true},
        {"lone percent",       "browser 5%",                {{"browser", "5%"}}, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The surroundings are part of the test: a comment line, spaces around the equals sign, a
        // carriage return that must not stick to the last argument, and a later group whose Exec
        // must not win. No case holds a backslash, so the Exec text can go into the file without
        // value escapes.
        const QString file = Write("h.desktop", QByteArray("# a handler\n[Desktop Entry]\n"
                                                           "Name=H\nExec = ") +
                                                    c.exec + "\r\n[Desktop Action new]\nExec=x\n");
        // A quoted field code is already refused here, before any target is involved.
        const std::optional<QStringList> args = desktop::ParseExec(U(c.exec));
        EXPECT_EQ(args.has_value(), c.argv.has_value());
        EXPECT_EQ(args && desktop::TakesTarget(*args), c.takesTarget);
        // A code that is dropped as a whole argument leaves nothing, but --name=%c leaves --name=
        // behind. Without a code for the target, the command comes back without it; adding it is
        // left to the caller.
        EXPECT_EQ(desktop::ReadCommand(file, target), c.argv);
    }
}

TEST_F(DesktopEntry, ReadsOnlyItsOwnGroupAndKey) {
    // The near misses are another group, a localized key and a key that merely ends in Exec. Of
    // two Exec lines in the right group the first counts.
    const QString file = Write("g.desktop",
                               "[Other]\nExec=wrong\n[Desktop Entry]\nExec[de]=wrong\n"
                               "TryExec=wrong\nExec=right\nExec=second\n");
    EXPECT_EQ(desktop::ReadKey(file, "Exec"), "right");
    EXPECT_EQ(desktop::ReadKey(file, "Icon"), std::nullopt);
    EXPECT_EQ(desktop::ReadKey(Path("none.desktop"), "Exec"), std::nullopt);
    const QString noGroup = Write("n.desktop", "Exec=loose\n[Other]\nExec=x\n");
    EXPECT_EQ(desktop::ReadCommand(noGroup, {}), std::nullopt);
    // The line parses, but once its codes are dropped no program is left to run.
    const QString onlyCodes = Write("c.desktop", "[Desktop Entry]\nExec=%i %c\n");
    EXPECT_EQ(desktop::ReadCommand(onlyCodes, {}), std::nullopt);
}

// desktop-file-validate accepts what we write, whatever the path holds.
TEST_F(DesktopEntry, TheValidatorAcceptsEveryEntry) {
    const QString validate =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validate.isEmpty()) GTEST_SKIP() << "desktop-file-validate is not installed";
    for (const QuoteCase& c : kQuoteCases) {
        SCOPED_TRACE(c.label);
        // The program's folder serves as both Path and Comment, so the special characters in it
        // also go through plain values and not only through Exec.
        const QString folder = QFileInfo(U(c.arg)).path() + "/";
        const QString file = Path("valid.desktop");
        ASSERT_TRUE(desktop::WriteEntry(file, {"tp", {U(c.arg)}, folder, folder},
                                        QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QProcess p;
        p.start(validate, {file});
        // Also false when the validator could not be started, in which case its exit code would
        // mean nothing.
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().constData();
        // Remarks printed along with exit code 0 count as failures too. The message above is built
        // only when its check fails, so the output is still unread here after a success.
        EXPECT_EQ(p.readAllStandardOutput(), QByteArray()) << ReadAll(file).constData();
    }
}

}  // namespace
