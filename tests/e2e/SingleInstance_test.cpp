// One instance per display: a second start brings the running instance's window up, however it
// was put away, and ends at once without a window of its own; an instance killed outright, or
// one still handing the clipboard to a clipboard manager as it ends, does not keep the next start
// from running, nor do clients that connect and say nothing; what others put at the socket's or
// the lock's path is left as it is, and the program says when it cannot keep to one instance.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/Harness.h"
#include "res/Resource.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;

// The program's socket on the test's display, in the test's runtime folder.
fs::path SocketPath(const XServer& x) {
    return x.Home().RuntimeDir() / ("tintpost-" + x.Display());
}

// A client of the socket that never says a word; -1 when the listener's backlog is full.
int IdleClient(const fs::path& socket) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socket.c_str(), sizeof addr.sun_path - 1);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool HungUp(int fd) {
    char c;
    const ssize_t n = recv(fd, &c, 1, MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN);
}

// The processor time, user and system, that a process has used so far.
double CpuSeconds(pid_t pid) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    // The fields after the command's name, which may hold spaces and parentheses of its own.
    std::istringstream rest(stat.substr(stat.rfind(')') + 1));
    const std::vector<std::string> fields{std::istream_iterator<std::string>(rest), {}};
    // utime and stime, fields 14 and 15 of the line.
    return (std::stod(fields.at(11)) + std::stod(fields.at(12))) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

rlim_t OpenDescriptors(pid_t pid) {
    const auto fds = fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd");
    return static_cast<rlim_t>(std::distance(fs::begin(fds), fs::end(fds)));
}

// The lines of text that hold part.
int LinesWith(const std::string& text, const std::string& part) {
    std::istringstream lines(text);
    int n = 0;
    for (std::string line; std::getline(lines, line);) n += line.find(part) != std::string::npos;
    return n;
}

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.StartWindowManager());
        first = std::make_unique<Program>(x);
        ASSERT_TRUE(first->WaitForMainWindow()) << first->Stderr();
    }

    // The visible main windows on the display.
    std::string VisibleMainWindows() const {
        return x.RunClient({"xdotool", "search", "--onlyvisible", "--name", "^Tintpost Ver 1\\.0$"})
            .out;
    }

    // A later start, and the status it ends with (empty if it ran into the generous bound).
    std::optional<int> SecondStart() {
        Program second(x);
        const std::optional<int> status = second.WaitForExit(10s);
        if (status != 0) ADD_FAILURE() << second.Stderr();
        return status;
    }

    // The sockets the program left in its runtime folder.
    int SocketsInRuntimeDir() const {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(x.Home().RuntimeDir())) {
            if (e.is_socket()) ++n;
        }
        return n;
    }

    XServer x;
    std::unique_ptr<Program> first;
};

TEST_F(SingleInstance, SecondStartBringsTheWindowUpFromEveryStateAndEnds) {
    const struct {
        const char* state;
        const char* how;  // the xdotool command that puts the window away
    } cases[] = {
        {"withdrawn", "windowunmap"},
        {"minimised", "windowminimize"},
        {"shown", nullptr},
    };
    const std::string id = std::to_string(first->Window());
    for (const auto& c : cases) {
        if (c.how) {
            ASSERT_TRUE(x.RunClient({"xdotool", c.how, "--sync", id}).Ok()) << c.state;
            ASSERT_TRUE(WaitUntil([&] { return !x.IsViewable(first->Window()); })) << c.state;
        }
        EXPECT_EQ(SecondStart(), 0) << c.state;
        EXPECT_TRUE(WaitUntil([&] { return x.IsViewable(first->Window()); })) << c.state;
        EXPECT_TRUE(WaitUntil([&] { return x.ActiveWindow() == first->Window(); })) << c.state;
        // The second start mapped nothing, and the first runs on with its one window.
        EXPECT_EQ(VisibleMainWindows(), id + "\n") << c.state;
        EXPECT_TRUE(first->Running()) << c.state;
    }
}

TEST_F(SingleInstance, StartAfterTheInstanceWasKilledRunsNormally) {
    ASSERT_EQ(SocketsInRuntimeDir(), 1);
    kill(first->Pid(), SIGKILL);
    ASSERT_EQ(first->WaitForExit(), 128 + SIGKILL);
    // What a crash leaves behind: the socket, nobody listening on it.
    ASSERT_EQ(SocketsInRuntimeDir(), 1);

    Program next(x);
    ASSERT_TRUE(next.WaitForMainWindow()) << next.Stderr();
    EXPECT_TRUE(next.Running());
    // It serves later starts in its turn.
    ASSERT_TRUE(
        x.RunClient({"xdotool", "windowminimize", "--sync", std::to_string(next.Window())}).Ok());
    EXPECT_EQ(SecondStart(), 0);
    EXPECT_TRUE(WaitUntil([&] { return x.IsViewable(next.Window()); }));
    EXPECT_TRUE(next.Running());
}

TEST_F(SingleInstance, IdleClientsBeyondItsDescriptorsNeitherSpinItNorKeepALaterStartOut) {
#ifdef TINTPOST_SANITIZED
    // The undefined-behaviour sanitizer probes an object through a pipe the first time it meets
    // its dynamic type, and takes a failed pipe for a bad object ("invalid vptr"): a program out
    // of descriptors meets new event types all the time, and is ended by the probe, not by a
    // fault of its own. The plain build runs this test.
    GTEST_SKIP() << "needs descriptors the sanitizer's own probes take away";
#endif
    const pid_t pid = first->Pid();
    // A few descriptors to spare, and many more clients than that which never say a word: the
    // ones the program has not taken wait in its backlog.
    constexpr rlim_t kSpare = 4;
    const rlim_t n = OpenDescriptors(pid) + kSpare;
    const rlimit limit{n, n};
    ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, &limit, nullptr), 0) << std::strerror(errno);
    std::vector<int> idle;
    for (int i = 0; i < 64; ++i) {
        if (const int fd = IdleClient(SocketPath(x)); fd >= 0) idle.push_back(fd);
    }
    ASSERT_GT(idle.size(), kSpare);
    RecordProperty("idle_clients", static_cast<int>(idle.size()));

    // Out of descriptors with connections waiting, a busy loop would take the whole time. The
    // span is fixed on purpose: the absence of spinning has no event to wait for, only a time
    // over which to add up the CPU the program used.
    const double before = CpuSeconds(pid);
    std::this_thread::sleep_for(3s);
    const double used = CpuSeconds(pid) - before;
    RecordProperty("cpu_seconds_over_3s", std::to_string(used));
    EXPECT_LT(used, 1.0);

    EXPECT_TRUE(WaitUntil([&] { return std::all_of(idle.begin(), idle.end(), HungUp); }, 30s));
    for (const int fd : idle) close(fd);
    ASSERT_TRUE(
        x.RunClient({"xdotool", "windowminimize", "--sync", std::to_string(first->Window())}).Ok());
    EXPECT_EQ(SecondStart(), 0);
    EXPECT_TRUE(WaitUntil([&] { return x.IsViewable(first->Window()); }));
    EXPECT_TRUE(first->Running());
}

// Something put at the socket's path is no crashed instance's socket and is not removed; a link
// at the lock's path is not followed. The program runs all the same and says in one line that it
// cannot keep to one instance; with only the lock in the way, later starts still hand over.
TEST(SingleInstancePaths, WhatIsPutAtTheSocketOrTheLockIsLeftAloneAndSaid) {
    XServer x;
    ASSERT_TRUE(x.StartWindowManager());
    const fs::path socket = SocketPath(x), lock = socket.string() + ".lock";
    const fs::path target = x.Home().Root() / "link-target";
    const auto file = [](const fs::path& p) { std::ofstream(p) << "kept"; };
    const auto link = [&](const fs::path& p) { fs::create_symlink(target, p); };
    const auto folder = [](const fs::path& p) { fs::create_directory(p); };
    const struct {
        const char* what;
        fs::path at;
        std::function<void(const fs::path&)> plant;
        bool served;
    } cases[] = {
        {"nothing", {}, nullptr, true},
        {"a file at the socket", socket, file, false},
        {"a link at the socket", socket, link, false},
        {"a folder at the socket", socket, folder, false},
        {"a link at the lock", lock, link, true},
        {"a folder at the lock", lock, folder, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.plant) {
            fs::remove_all(c.at);  // the lock file that an earlier start left, as every start does
            c.plant(c.at);
        }
        const fs::file_status planted = fs::symlink_status(c.at);
        {
            Program program(x);
            ASSERT_TRUE(program.WaitForMainWindow()) << program.Stderr();
            EXPECT_EQ(LinesWith(program.Stderr(), "may run a second instance"), c.plant ? 1 : 0)
                << program.Stderr();
            if (c.served) {
                Program later(x);
                EXPECT_EQ(later.WaitForExit(), 0) << later.Stderr();
            }
        }
        if (!c.plant) continue;
        EXPECT_EQ(fs::symlink_status(c.at).type(), planted.type());
        if (planted.type() == fs::file_type::regular) {
            EXPECT_EQ(ReadFile(c.at), "kept");
        } else if (planted.type() == fs::file_type::symlink) {
            EXPECT_EQ(fs::read_symlink(c.at), target);
        }
        EXPECT_FALSE(fs::exists(target));
        fs::remove_all(c.at);
    }
}

// A clipboard manager that takes the clipboard over when its owner ends (xfce4-clipman asks for
// SAVE_TARGETS and keeps the owner waiting for seconds): the quitting instance's window goes at
// once and the name with it, so a start meanwhile runs and serves in its turn, and what we had
// copied is still on the clipboard when the old process is gone.
TEST(ExitWithAClipboardManager, AStartDuringTheHandOverRunsAndTheColourSurvives) {
    XServer x;
    ASSERT_TRUE(x.StartSessionBus());
    ASSERT_TRUE(x.StartWindowManager());
    ChildProcess& manager = x.StartClient({"xfce4-clipman"}, "xfce4-clipman");
    ASSERT_TRUE(
        manager.WaitUntilReady([&] { return x.SelectionOwner("CLIPBOARD_MANAGER") != 0; }, 10s));
    Program first(x);
    ASSERT_TRUE(first.WaitForMainWindow()) << first.Stderr();
    ASSERT_TRUE(x.SetClipboard("not a colour"));
    ASSERT_TRUE(first.ClickControl(ColorId(1)));  // #FF0000 by default
    ASSERT_TRUE(WaitUntil([&] { return x.ReadClipboard() == "#FF0000"; }));

    ASSERT_TRUE(first.ClickControl(IDC_EXIT));
    ASSERT_TRUE(WaitUntil([&] { return !x.WindowShown("^Tintpost Ver 1\\.0$"); }))
        << "the window goes at once";
    EXPECT_TRUE(first.Running()) << "still handing the clipboard over";

    Program second(x);
    ASSERT_TRUE(second.WaitForMainWindow()) << second.Stderr();
    EXPECT_EQ(first.WaitForExit(15s), 0);
    // The new instance serves: a third start hands over to it and ends.
    Program third(x);
    EXPECT_EQ(third.WaitForExit(10s), 0) << third.Stderr();
    EXPECT_TRUE(second.Running());
    EXPECT_EQ(x.ReadClipboard(), "#FF0000");
}

}  // namespace
