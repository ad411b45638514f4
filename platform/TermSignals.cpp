/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call of onSignal from the event loop. The signal handler
 * writes one byte into a socket pair, and the notifier on the other end drains it and makes the
 * call. The pair is process-wide, so only one object may exist at a time.
 */
#include "platform/TermSignals.h"

#include <sys/socket.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <csignal>

namespace {

int g_fds[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnSignal(int) {
    // Only async-signal-safe work here: the event loop reads the byte.
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(g_fds[1], &byte, 1);
}

}  // namespace

CTermSignals::CTermSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), m_onSignal(std::move(onSignal)) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_fds) != 0) return;
    m_pNotifier = std::make_unique<QSocketNotifier>(g_fds[0], QSocketNotifier::Read);
    connect(m_pNotifier.get(), &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // Signals that arrive before the loop gets here are merged: three waiting bytes give one
        // call.
        bool received = false;
        while (read(g_fds[0], bytes, sizeof bytes) > 0) received = true;
        if (received && m_onSignal) m_onSignal();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kSignals) sigaction(s, &action, nullptr);
}

CTermSignals::~CTermSignals() {
    // Default handling comes back first, so that no signal writes to a closed descriptor.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals) sigaction(s, &action, nullptr);
    m_pNotifier.reset();
    for (int& fd : g_fds) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}
