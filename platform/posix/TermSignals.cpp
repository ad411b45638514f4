#include "platform/posix/TermSignals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>
#include <iterator>

namespace {

int g_fds[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr std::size_t kSignalCount = std::size(kSignals);
// What each signal did before we took it over; given back when we let go.
struct sigaction g_previous[kSignalCount];
bool g_taken[kSignalCount] = {};

void OnSignal(int) {
    // Only async-signal-safe work here: the event loop reads the byte.
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(g_fds[1], &byte, 1);
}

}  // namespace

CTermSignals::CTermSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), m_onSignal(std::move(onSignal)) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_fds) != 0) return;
    m_notifier = std::make_unique<QSocketNotifier>(g_fds[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        // All the bytes waiting are read at once, and the signals they stand for make one call.
        char bytes[16];
        bool received = false;
        while (read(g_fds[0], bytes, sizeof bytes) > 0) received = true;
        if (received && m_onSignal) m_onSignal();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        struct sigaction old {};
        if (sigaction(kSignals[i], nullptr, &old) != 0) continue;
        // A signal ignored when we started stays ignored: under nohup the terminal's hangup
        // must not end the program.
        if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) continue;
        g_taken[i] = sigaction(kSignals[i], &action, &g_previous[i]) == 0;
    }
}

CTermSignals::~CTermSignals() {
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        if (g_taken[i]) sigaction(kSignals[i], &g_previous[i], nullptr);
        g_taken[i] = false;
    }
    m_notifier.reset();
    for (int& fd : g_fds) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}
