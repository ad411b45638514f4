// The single instance's local socket: its name per display, a later start handed over to the
// one that serves, a crashed instance's socket taken over, holders of the name that do not
// answer as we do, clients that say nothing, and whatever else is found at the socket's or the
// lock's path. The later start runs on a thread of its own, as it would in its own process,
// while this thread's event loop serves.
#include "platform/posix/LocalSingleInstance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <vector>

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
    Start LaterStart(std::chrono::milliseconds answerTimeout = kShortAnswer,
                     const SInstanceRequest& request = {}) {
        auto later = std::async(std::launch::async, [path = Path(), answerTimeout, request] {
            CLocalSingleInstance instance(path, answerTimeout);
            return instance.Claim(request);
        });
        while (later.wait_for(0ms) != std::future_status::ready) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return later.get();
    }

    // Runs this thread's event loop until pred holds; false when it does not within 10 s.
    static bool ServeUntil(const std::function<bool()>& pred) {
        const QDeadlineTimer deadline(10s);
        while (!pred() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return pred();
    }

    // A client that connects and never says a word; -1 when the backlog has no room for it.
    int IdleClient() const {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray p = QFile::encodeName(Path());
        std::memcpy(addr.sun_path, p.constData(), static_cast<std::size_t>(p.size()));
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    // Serves at Path() and keeps the requests it receives.
    void Serve(CLocalSingleInstance& instance) {
        ASSERT_EQ(instance.Claim({}), Start::First);
        ASSERT_TRUE(instance.Serve([this](const SInstanceRequest& r) { requests.push_back(r); }));
    }

    QTemporaryDir dir;
    std::vector<SInstanceRequest> requests;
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

TEST_F(LocalSingleInstance, LaterStartIsHandedOverAndItsRequestArrivesOnce) {
    CLocalSingleInstance first(Path());
    ASSERT_NO_FATAL_FAILURE(Serve(first));

    const SInstanceRequest show{}, pick{SInstanceRequest::Kind::Pick, "gnome-shell/x/1234_TIME42"};
    EXPECT_EQ(LaterStart(), Start::HandedOver);
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, std::vector{show});
    EXPECT_EQ(LaterStart(kShortAnswer, pick), Start::HandedOver);
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, (std::vector{show, pick}));
}

TEST(LocalSingleInstanceRequest, LinesSaySoAndNothingElseIsARequest) {
    using Kind = SInstanceRequest::Kind;
    const std::string longest(CLocalSingleInstance::kMaxToken, 'a');
    const struct {
        SInstanceRequest request;
        const char* line;
    } sent[] = {
        {{Kind::Show, ""}, "show\n"},
        {{Kind::Pick, ""}, "pick\n"},
        {{Kind::Show, "_TIME123"}, "show _TIME123\n"},
        {{Kind::Pick, longest}, nullptr},
        // A token of another shape is left out rather than sent broken.
        {{Kind::Show, "two words"}, "show\n"},
        {{Kind::Show, "line\nfeed"}, "show\n"},
        {{Kind::Show, longest + "a"}, "show\n"},
        {{Kind::Show, "t\xc3\xa9"}, "show\n"},
    };
    for (const auto& c : sent) {
        const QByteArray line = CLocalSingleInstance::RequestLine(c.request);
        if (c.line != nullptr) {
            EXPECT_EQ(line, c.line) << c.request.activationToken;
        }
        const std::optional<SInstanceRequest> back = CLocalSingleInstance::ParseRequest(line);
        ASSERT_TRUE(back.has_value()) << line.constData();
        EXPECT_EQ(back->kind, c.request.kind);
    }
    EXPECT_EQ(
        CLocalSingleInstance::ParseRequest("pick " + QByteArray::fromStdString(longest) + "\n"),
        (SInstanceRequest{Kind::Pick, longest}));
    for (const char* junk : {"", "show", "hello\n", "show \n", "show a b\n", "Show\n", "pick\tx\n",
                             "show\r\n", "showx\n"}) {
        EXPECT_FALSE(CLocalSingleInstance::ParseRequest(junk).has_value()) << junk;
    }
}

TEST_F(LocalSingleInstance, CrashedInstancesSocketIsTakenOver) {
    ASSERT_EQ(BindUnixSocket(Path(), /*closeAfter=*/true), 0);
    ASSERT_TRUE(QFileInfo::exists(Path()));

    CLocalSingleInstance next(Path());
    ASSERT_NO_FATAL_FAILURE(Serve(next));
    EXPECT_EQ(LaterStart(), Start::HandedOver);
    EXPECT_EQ(next.Unguarded(), "");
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
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(LaterStart(), Start::HandedOver);
}

// Clients that connect and say nothing, more of them than are held at once and enough to fill
// the backlog, are hung up on; a later start among them waits for its place and is served.
TEST_F(LocalSingleInstance, IdleClientsAreHungUpOnAndALaterStartAmongThemIsServed) {
    CLocalSingleInstance first(Path());
    ASSERT_NO_FATAL_FAILURE(Serve(first));
    std::vector<int> idle;
    for (int i = 0; i < 3 * CLocalSingleInstance::kMaxClients; ++i) {
        if (const int fd = IdleClient(); fd >= 0) idle.push_back(fd);
        QCoreApplication::processEvents();
    }
    ASSERT_GT(idle.size(), static_cast<std::size_t>(CLocalSingleInstance::kMaxClients));
    ASSERT_LT(IdleClient(), 0) << "the backlog is full";

    EXPECT_EQ(LaterStart(CLocalSingleInstance::kAnswerTimeout), Start::HandedOver);
    const auto hungUp = [](int fd) {
        char c;
        const ssize_t n = recv(fd, &c, 1, MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno != EAGAIN);
    };
    EXPECT_TRUE(ServeUntil([&] { return std::all_of(idle.begin(), idle.end(), hungUp); }));
    for (const int fd : idle) close(fd);
    EXPECT_EQ(requests.size(), 1U);
}

// Only a socket that refuses connections is taken for a crashed instance's and removed; a link
// at the lock's path is not followed. Either way the instance says that one instance per display
// is not guaranteed, and with only the lock in the way it still serves.
TEST_F(LocalSingleInstance, WhatIsPutAtTheSocketOrTheLockIsLeftAloneAndSaid) {
    namespace fs = std::filesystem;
    const fs::path socket = Path().toStdString(), lock = socket.string() + ".lock";
    const fs::path target = dir.filePath("target").toStdString();
    const auto file = [](const fs::path& p) { std::ofstream(p) << "kept"; };
    const auto link = [&](const fs::path& p) { fs::create_symlink(target, p); };
    const auto folder = [](const fs::path& p) { fs::create_directory(p); };
    const struct {
        const char* what;
        fs::path at;
        std::function<void(const fs::path&)> plant;
        bool serves;
    } cases[] = {
        {"a file at the socket", socket, file, false},
        {"a link at the socket", socket, link, false},
        {"a folder at the socket", socket, folder, false},
        {"a link at the lock", lock, link, true},
        {"a folder at the lock", lock, folder, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(c.at);
        c.plant(c.at);
        const fs::file_type planted = fs::symlink_status(c.at).type();
        {
            CLocalSingleInstance instance(Path());
            EXPECT_EQ(instance.Claim({}), Start::First);
            EXPECT_EQ(instance.Serve([this](const SInstanceRequest& r) { requests.push_back(r); }),
                      c.serves);
            EXPECT_NE(instance.Unguarded(), "");
            if (c.serves) {
                EXPECT_EQ(LaterStart(), Start::HandedOver);
            }
        }
        EXPECT_EQ(fs::symlink_status(c.at).type(), planted);
        if (planted == fs::file_type::regular) {
            std::ifstream in(c.at);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
        } else if (planted == fs::file_type::symlink) {
            EXPECT_EQ(fs::read_symlink(c.at), target);
        }
        EXPECT_FALSE(fs::exists(target));
        fs::remove_all(c.at);
    }
}

// An instance that ends gives the name up at once, and hangs up on the starts that were still
// waiting to be taken in: they learn that it ends rather than that it does not answer.
TEST_F(LocalSingleInstance, AnEndingInstanceHangsUpOnWaitingStartsAndLeavesTheName) {
    const int fd = BindUnixSocket(Path(), /*closeAfter=*/false);
    ASSERT_GE(fd, 0);
    auto later = std::async(std::launch::async, [path = Path()] {
        CLocalSingleInstance instance(path, 5s);
        return instance.Claim({});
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
    EXPECT_EQ(next.Claim({}), Start::First);
}

// The lock is free again as soon as the instance listens (a later start would otherwise wait
// for it), and an ended instance leaves no socket behind.
TEST_F(LocalSingleInstance, ServingFreesTheLockAndEndingRemovesTheSocket) {
    const auto lockFree = [this] {
        const int fd = open(QFile::encodeName(Path() + ".lock").constData(), O_RDWR | O_CLOEXEC);
        const bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0) close(fd);
        return free;
    };
    {
        CLocalSingleInstance first(Path());
        ASSERT_EQ(first.Claim({}), Start::First);
        EXPECT_FALSE(lockFree());
        ASSERT_TRUE(first.Serve([](const SInstanceRequest&) {}));
        EXPECT_TRUE(lockFree());
        ASSERT_TRUE(QFileInfo::exists(Path()));
    }
    EXPECT_FALSE(QFileInfo::exists(Path()));
}

}  // namespace
