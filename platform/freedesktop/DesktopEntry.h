// Desktop entries (.desktop files), written and read in one place: the value escapes of the
// file format, the quoting of the command line in Exec, and its field codes. Nothing here needs a
// display.
//
// A command line passes through three layers, and each is undone in the reverse order:
//   argument vector --QuoteExecArg/ComposeExec--> Exec text --EscapeValue--> the file's bytes
//   the file's bytes --ReadKey (UnescapeValue)--> Exec text --ParseExec--> arguments
//   --ExpandFieldCodes--> the argument vector to start, never handed to a shell.
#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringList>
#include <optional>

namespace desktop {

// An application entry: what it is called, the command it runs (program first, each element
// one argument, taken literally: a '%' is a percent sign, not a field code), the folder it runs
// in, a line of description and its icon (a name in the icon theme). Empty path, comment and
// icon are left out of the file.
struct SEntry {
    QString name;
    QStringList exec;
    QString path;
    QString comment;
    QString icon = {};
};

// The escapes of a string value: backslash, tab, newline and carriage return always; a space
// only at either end of the value, where readers would trim it.
QString EscapeValue(const QString& value);
// Undoes \s \n \t \r \\; any other backslash is kept with the character after it, so that an
// Exec line written with shell-style escapes still reaches ParseExec intact.
QString UnescapeValue(const QString& value);

// One argument of an Exec line: quoted in double quotes when it holds a reserved character (or
// is empty), with " ` $ \ escaped inside the quotes; every % doubled.
QString QuoteExecArg(const QString& arg);
// The Exec line of an argument vector. Nothing for an empty vector or an argument that holds a
// line break or a NUL, which not every reader can take back.
std::optional<QString> ComposeExec(const QStringList& argv);

// The whole file, UTF-8. Nothing (and so nothing is written) when the command cannot be
// composed or the name or path holds a line break or a NUL.
std::optional<QByteArray> ComposeEntry(const SEntry& entry);
// Writes the entry to file atomically (a temporary file renamed over it) with the given
// permissions; whatever stands at file, a link included, is replaced, never written through.
// False when the entry cannot be composed or the file cannot be written; the folder is never
// created.
bool WriteEntry(const QString& file, const SEntry& entry, QFileDevice::Permissions permissions);

// Splits an Exec line (already unescaped) into its arguments, undoing the quoting. Inside double
// quotes a backslash escapes " ` $ and \ only. Outside them a backslash escapes the next
// character and single quotes hold literal text, as the desktops' own launchers read entries
// written by hand. Field codes are left as they stand. Nothing for an unterminated quote, an
// empty line, or a field code inside quotes, which the rules forbid (only %% may stand there).
std::optional<QStringList> ParseExec(const QString& exec);
// Expands the field codes of parsed arguments: %f %F %u %U become target (an argument that is
// only such a code becomes exactly target); %% becomes %; every other code (%i %c %k, the
// deprecated %d %D %n %N %v %m and unknown ones) is dropped, and an argument made of nothing
// else goes with it. A line without a target code does not get the target added.
QStringList ExpandFieldCodes(const QStringList& args, const QString& target);
// Whether the parsed arguments hold a field code that takes the target.
bool TakesTarget(const QStringList& args);

// The unescaped value of key (no locale suffix) in the file's [Desktop Entry] group; nothing
// when the file cannot be read, has no such group or no such key.
std::optional<QString> ReadKey(const QString& file, const QString& key);
// The argument vector to run the file's Exec with target: ReadKey, ParseExec, ExpandFieldCodes.
std::optional<QStringList> ReadCommand(const QString& file, const QString& target);

}  // namespace desktop
