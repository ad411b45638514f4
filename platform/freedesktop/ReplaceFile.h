// Writing a whole small file in place of another, for the settings file and the desktop entries.
//
// QSaveFile is not used for them: it follows a link at the path and saves over the link's target,
// which in a folder such as the log-in folder may be any file of the user's. Nor does its commit
// notice a flush that failed.
#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <optional>

// Writes content to a new file beside path, named after it with a dot and six letters, and
// renames that over path: readers see the old file or the new one, never part of either, and
// whatever stands at path, a link included, is replaced rather than written through. The file
// gets permissions; without them it keeps those of the regular file it replaces, or a new file's
// (the umask's). An existing regular file that we may not write is left alone, as a user's way of
// keeping it as it is. False when any step fails; path is then as it was and no temporary file is
// left.
bool ReplaceFile(const QString& path, const QByteArray& content,
                 std::optional<QFileDevice::Permissions> permissions = std::nullopt);
