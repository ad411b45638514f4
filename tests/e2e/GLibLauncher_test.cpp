// GLib's launcher, the one the desktops start entries with, reads the entries we write as we
// do, whatever the program's path holds.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "platform/freedesktop/DesktopEntry.h"
#include "tests/unit/DesktopQuoteCases.h"

namespace {

using desktop_cases::kQuoteCases;
using desktop_cases::QuoteCase;

QString U(const char* s) {
    return QString::fromUtf8(s);
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class DesktopEntry : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const QString& name) const { return dir.path() + "/" + name; }
    static desktop::SEntry Entry(const QStringList& exec) {
        return {QStringLiteral("tintpost"), exec, QStringLiteral("/opt/"), QStringLiteral("/opt/")};
    }

    QTemporaryDir dir;
};

// GLib's launcher reads our entries as we do: a shell started through it (never through a shell
// command line of ours) writes the argument it was given, which must be the one we wrote.
TEST_F(DesktopEntry, GLibsLauncherGetsTheArgumentVectorWeWrote) {
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty()) GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
    int n = 0;
    for (const QuoteCase& c : kQuoteCases) {
        SCOPED_TRACE(c.label);
        const QString out = Path(QStringLiteral("out%1").arg(++n));
        const QStringList argv{QStringLiteral("/bin/sh"),
                               QStringLiteral("-c"),
                               QStringLiteral(R"(printf '%s' "$1" >"$2")"),
                               QStringLiteral("sh"),
                               U(c.arg),
                               out};
        const QString file = Path(QStringLiteral("run%1.desktop").arg(n));
        ASSERT_TRUE(desktop::WriteEntry(file, Entry(argv),
                                        QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QProcess launch;
        launch.start(gio, {QStringLiteral("launch"), file});
        ASSERT_TRUE(launch.waitForFinished(30000));
        ASSERT_EQ(launch.exitCode(), 0) << launch.readAllStandardError().constData();
        QElapsedTimer waited;
        waited.start();
        while (ReadAll(out) != QByteArray(c.arg) && waited.elapsed() < 30000) QThread::msleep(20);
        EXPECT_EQ(ReadAll(out), QByteArray(c.arg));
    }
}

}  // namespace
