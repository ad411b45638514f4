#include "platform/freedesktop/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <string_view>

namespace {

// The settings store recognises a killed save's leftover by this form of name.
QByteArray TemporaryName(const QByteArray& path) {
    static constexpr std::string_view kLetters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QByteArray name = path + '.';
    for (int i = 0; i < 6; ++i)
        name += kLetters[QRandomGenerator::global()->bounded(static_cast<int>(kLetters.size()))];
    return name;
}

bool WriteAll(int fd, const QByteArray& content) {
    const char* next = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t n = write(fd, next, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        next += n;
        left -= n;
    }
    return true;
}

mode_t ModeBits(QFileDevice::Permissions p) {
    const std::pair<QFileDevice::Permission, mode_t> bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR},  {QFileDevice::WriteOwner, S_IWUSR},
        {QFileDevice::ExeOwner, S_IXUSR},   {QFileDevice::ReadGroup, S_IRGRP},
        {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH},  {QFileDevice::WriteOther, S_IWOTH},
        {QFileDevice::ExeOther, S_IXOTH},
    };
    mode_t mode = 0;
    for (const auto& [permission, bit] : bits) {
        if (p & permission) mode |= bit;
    }
    return mode;
}

}  // namespace

bool ReplaceFile(const QString& path, const QByteArray& content,
                 std::optional<QFileDevice::Permissions> permissions) {
    const QByteArray target = QFile::encodeName(path);
    std::optional<mode_t> mode;
    if (permissions) mode = ModeBits(*permissions);
    struct stat old {};
    if (lstat(target.constData(), &old) == 0 && S_ISREG(old.st_mode)) {
        if (access(target.constData(), W_OK) != 0) return false;
        if (!mode) mode = old.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
    }

    // O_EXCL with O_NOFOLLOW: the temporary is a new file of ours, never something planted under
    // its name. Made private while it is written when its mode is set afterwards.
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = TemporaryName(target);
        fd = open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  mode ? S_IRUSR | S_IWUSR : 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    // A full disk shows in the write, in the sync or only when the file is closed, depending on
    // the file system; the old file is replaced only when none of them failed.
    bool written = WriteAll(fd, content) && (!mode || fchmod(fd, *mode) == 0) && fsync(fd) == 0;
    if (close(fd) != 0) written = false;
    // rename(2) replaces the name itself: a link standing there goes, and its target stays.
    if (written && rename(temporary.constData(), target.constData()) == 0) return true;
    unlink(temporary.constData());
    return false;
}
