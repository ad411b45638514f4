// The single instance's local socket: its name per display, a later start handed over to the
// one that serves, a crashed instance's socket taken over, and holders of the name that do not
// answer as we do. The later start runs on a thread of its own, as it would in its own process,
// while this thread's event loop serves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <future>

#include "platform/posix/LocalSingleInstance.h"

namespace {

using namespace std::chrono_literals;
using Start = ISingleInstance::Start;

// The later start's wait for an answer; short, since the silent holders below never answer.
constexpr auto kShortAnswer = 300ms;

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "LocalSingleInstance_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// A socket bound at path, listening but never accepting: the kernel takes connections into its
// backlog, so a client connects and then hears nothing. With closeAfter it is closed without
// removing its file, as a crashed process leaves it.
int BindUnixSocket(const QString& path, bool closeAfter) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray p = path.toLocal8Bit();
    std::memcpy(addr.sun_path, p.constData(), std::min<std::size_t>(p.size(), 100));
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 4) != 0) {
        close(fd);
        return -1;
    }
    if (closeAfter) {
        close(fd);
        return 0;
    }
    return fd;
}

class LocalSingleInstance : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(dir.isValid());
    }

    QString Path() const { return dir.path() + "/tintpost-:7"; }

    // A later start's claim, while this thread's event loop serves.
    Start LaterStart() {
        auto later = std::async(std::launch::async, [path = Path()] {
            CLocalSingleInstance instance(path, kShortAnswer);
            return instance.Claim();
        });
        while (later.wait_for(0ms) != std::future_status::ready) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return later.get();
    }

    // Serves at Path() and counts the bring-up requests.
    void Serve(CLocalSingleInstance& instance) {
        ASSERT_EQ(instance.Claim(), Start::First);
        ASSERT_TRUE(instance.Serve([this] { ++bringUps; }));
    }

    QTemporaryDir dir;
    int bringUps = 0;
};

TEST_F(LocalSingleInstance, SocketNameIsOnePerDisplayAndAPlainFileName) {
    const struct {
        const char* display;
        const char* name;
    } cases[] = {
        {":0", "tintpost-:0"},
        {":0.0", "tintpost-:0"},  // the screen number names no other display
        {":12.3", "tintpost-:12"},
        {"localhost:10.0", "tintpost-localhost:10"},
        {"host.example.org:1", "tintpost-host.example.org:1"},
        {"/tmp/launch-x/org.x:0", "tintpost-_tmp_launch-x_org.x:0"},  // no way out of the folder
        {"../../x", "tintpost-.._.._x"},
        {"", "tintpost-"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CLocalSingleInstance::SocketName(QString::fromUtf8(c.display)),
                  QString::fromUtf8(c.name))
            << c.display;
    }
}

TEST_F(LocalSingleInstance, LaterStartIsHandedOverAndAsksForTheWindowOnce) {
    CLocalSingleInstance first(Path());
    ASSERT_NO_FATAL_FAILURE(Serve(first));

    EXPECT_EQ(LaterStart(), Start::HandedOver);
    QCoreApplication::processEvents();
    EXPECT_EQ(bringUps, 1);
    EXPECT_EQ(LaterStart(), Start::HandedOver);
    QCoreApplication::processEvents();
    EXPECT_EQ(bringUps, 2);
}

TEST_F(LocalSingleInstance, CrashedInstancesSocketIsTakenOver) {
    ASSERT_EQ(BindUnixSocket(Path(), /*closeAfter=*/true), 0);
    ASSERT_TRUE(QFileInfo::exists(Path()));

    CLocalSingleInstance next(Path());
    ASSERT_NO_FATAL_FAILURE(Serve(next));
    EXPECT_EQ(LaterStart(), Start::HandedOver);
}

TEST_F(LocalSingleInstance, HolderThatNeverAnswersIsNoHandOver) {
    const int fd = BindUnixSocket(Path(), /*closeAfter=*/false);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(LaterStart(), Start::NoAnswer);
    close(fd);
}

TEST_F(LocalSingleInstance, OnlyTheRequestBringsTheWindowUp) {
    CLocalSingleInstance first(Path());
    ASSERT_NO_FATAL_FAILURE(Serve(first));

    // Another client of the same user that says something else, or far too much, is hung up on
    // and changes nothing; the next real start is still served.
    for (const QByteArray& junk : {QByteArray("hello\n"), QByteArray(4096, 'x')}) {
        QLocalSocket client;
        client.connectToServer(Path());
        ASSERT_TRUE(client.waitForConnected(1000));
        client.write(junk);
        client.flush();
        bool hungUp = false;
        QObject::connect(&client, &QLocalSocket::disconnected, [&] { hungUp = true; });
        for (int i = 0; i < 500 && !hungUp; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        EXPECT_TRUE(hungUp) << junk.left(10).constData();
        EXPECT_TRUE(client.readAll().isEmpty());
    }
    EXPECT_EQ(bringUps, 0);
    EXPECT_EQ(LaterStart(), Start::HandedOver);
}

// An instance that ends gives the name up at once, and hangs up on the starts that were still
// waiting to be taken in: they learn that it ends rather than that it does not answer.
TEST_F(LocalSingleInstance, AnEndingInstanceHangsUpOnWaitingStartsAndLeavesTheName) {
    const int fd = BindUnixSocket(Path(), /*closeAfter=*/false);
    ASSERT_GE(fd, 0);
    auto later = std::async(std::launch::async, [path = Path()] {
        CLocalSingleInstance instance(path, 5s);
        return instance.Claim();
    });
    pollfd waiting{fd, POLLIN, 0};
    ASSERT_EQ(poll(&waiting, 1, 5000), 1) << "the later start connects";
    close(fd);
    EXPECT_EQ(later.get(), Start::Ending);

    QFile::remove(Path());
    CLocalSingleInstance first(Path());
    ASSERT_NO_FATAL_FAILURE(Serve(first));
    first.Release();
    EXPECT_FALSE(QFileInfo::exists(Path()));
    CLocalSingleInstance next(Path());
    EXPECT_EQ(next.Claim(), Start::First);
}

// The lock is free again as soon as the instance listens (a later start would otherwise wait for
// it), and an ended instance leaves no socket behind.
TEST_F(LocalSingleInstance, ServingFreesTheLockAndEndingRemovesTheSocket) {
    const auto lockFree = [this] {
        const int fd = open(QFile::encodeName(Path() + ".lock").constData(), O_RDWR | O_CLOEXEC);
        const bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0) close(fd);
        return free;
    };
    {
        CLocalSingleInstance first(Path());
        ASSERT_EQ(first.Claim(), Start::First);
        EXPECT_FALSE(lockFree());
        ASSERT_TRUE(first.Serve([] {}));
        EXPECT_TRUE(lockFree());
        ASSERT_TRUE(QFileInfo::exists(Path()));
    }
    EXPECT_FALSE(QFileInfo::exists(Path()));
}

}  // namespace
