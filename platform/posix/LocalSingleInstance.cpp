#include "platform/posix/LocalSingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <optional>

namespace {

Q_LOGGING_CATEGORY(lcInstance, "tintpost.instance", QtCriticalMsg)

// The whole conversation: a later start asks, the instance answers once it has taken the
// request, and hangs up.
constexpr char kRequest[] = "show\n";
constexpr char kAnswer[] = "ok\n";
// Nothing longer is ours; a client that sends more is cut off.
constexpr std::size_t kMaxRequest = 64;

bool FileNameChar(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'.' || c == u':' || c == u'_' || c == u'-';
}

int Remaining(const QDeadlineTimer& deadline) {
    return static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
}

// Nothing when the path does not fit into a socket address.
std::optional<sockaddr_un> SocketAddress(const QString& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path);
    if (p.isEmpty() || static_cast<std::size_t>(p.size()) >= sizeof addr.sun_path)
        return std::nullopt;
    std::memcpy(addr.sun_path, p.constData(), static_cast<std::size_t>(p.size()));
    return addr;
}

// After a failed send or read: the instance closed the connection unanswered, as one that ends
// does with the starts still waiting to be taken in.
bool HungUpOn() {
    return errno == ECONNRESET || errno == EPIPE;
}

int NewSocket() {
    return socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

// Waits until fd is ready for events, or the deadline passes.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = poll(&p, 1, Remaining(deadline));
        if (n > 0) return (p.revents & (events | POLLHUP | POLLERR)) != 0;
        if (n == 0 || errno != EINTR) return false;
    }
}

// The later start's side: connected, or not, within the deadline.
bool Connect(int fd, const sockaddr_un& addr, const QDeadlineTimer& deadline) {
    if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) return true;
    if (errno != EINPROGRESS && errno != EAGAIN) return false;
    if (!WaitFor(fd, POLLOUT, deadline)) return false;
    int error = 0;
    socklen_t length = sizeof error;
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

// One client of the serving instance: reads its request, answers a real one, hangs up.
class CClient : public QObject {
public:
    CClient(int fd, std::function<void()> bringUp)
        : m_fd(fd), m_notifier(fd, QSocketNotifier::Read), m_bringUp(std::move(bringUp)) {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { OnReadable(); });
    }
    ~CClient() override { close(m_fd); }

private:
    void OnReadable() {
        char bytes[kMaxRequest + 1];
        const ssize_t n = read(m_fd, bytes, sizeof bytes);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (n > 0) m_received.append(bytes, n);
        const qsizetype end = m_received.indexOf('\n');
        if (n > 0 && end < 0 && static_cast<std::size_t>(m_received.size()) <= kMaxRequest) return;
        // A whole line, too much, or the client hung up: this conversation is over.
        m_notifier.setEnabled(false);
        if (end >= 0 && m_received.left(end + 1) == kRequest) {
            [[maybe_unused]] const ssize_t written = write(m_fd, kAnswer, sizeof kAnswer - 1);
            m_bringUp();
        }
        deleteLater();
    }

    int m_fd;
    QSocketNotifier m_notifier;
    std::function<void()> m_bringUp;
    QByteArray m_received;
};

}  // namespace

CLocalSingleInstance::CLocalSingleInstance()
    : CLocalSingleInstance([] {
          // Qt checks that the folder is the user's own and private, and falls back to one it
          // makes so when XDG_RUNTIME_DIR is unset; empty when neither is possible.
          const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
          return dir.isEmpty() ? QString()
                               : dir + u'/' + SocketName(qEnvironmentVariable("DISPLAY"));
      }()) {}

CLocalSingleInstance::CLocalSingleInstance(const QString& socketPath,
                                           std::chrono::milliseconds answerTimeout)
    : m_path(socketPath), m_answerTimeout(answerTimeout) {}

CLocalSingleInstance::~CLocalSingleInstance() {
    Unlock();
    Release();
}

void CLocalSingleInstance::Release() {
    if (m_listenFd < 0) return;
    m_listener.reset();
    // A start whose connection waits in the backlog is hung up on: it learns that we end.
    close(m_listenFd);
    m_listenFd = -1;
    // Ours while we listened on it; a later start finds no socket and runs at once.
    QFile::remove(m_path);
}

void CLocalSingleInstance::Unlock() {
    // The file stays: removing a lock file that another process may just have opened would let
    // two processes hold "the" lock at once.
    if (m_lockFd >= 0) close(m_lockFd);
    m_lockFd = -1;
}

QString CLocalSingleInstance::SocketName(const QString& display) {
    QString name = display;
    const qsizetype colon = name.lastIndexOf(u':');
    if (colon >= 0) {
        const qsizetype dot = name.indexOf(u'.', colon + 1);
        if (dot >= 0) name.truncate(dot);
    }
    for (QChar& c : name) {
        if (!FileNameChar(c)) c = u'_';
    }
    return QStringLiteral("tintpost-") + name;
}

ISingleInstance::Start CLocalSingleInstance::Claim() {
    const std::optional<sockaddr_un> addr = SocketAddress(m_path);
    if (!addr) return Start::First;
    const QDeadlineTimer deadline(m_answerTimeout.count());
    // Another start in its first moments holds the lock until it listens. The kernel lets go
    // of a lock when its process ends, however it ends, so a crash leaves none behind. Without
    // the lock, go on anyway: the socket still tells whether an instance runs.
    m_lockFd = open(QFile::encodeName(m_path + QStringLiteral(".lock")).constData(),
                    O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    while (m_lockFd >= 0 && flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK || deadline.hasExpired()) {
            Unlock();
            break;
        }
        QThread::msleep(10);
    }

    const int fd = NewSocket();
    if (fd < 0) return Start::First;
    const auto answer = [&]() -> Start {
        // No socket, or one left behind by an instance that crashed (the connection is refused).
        if (!Connect(fd, *addr, deadline)) return Start::First;
        if (!WaitFor(fd, POLLOUT, deadline) ||
            send(fd, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL) != sizeof kRequest - 1)
            return HungUpOn() ? Start::Ending : Start::NoAnswer;
        QByteArray received;
        while (!received.contains('\n')) {
            char bytes[kMaxRequest];
            if (!WaitFor(fd, POLLIN, deadline)) return Start::NoAnswer;
            const ssize_t n = read(fd, bytes, sizeof bytes);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (received.isEmpty() && (n == 0 || (n < 0 && HungUpOn()))) return Start::Ending;
            if (n <= 0 || static_cast<std::size_t>(received.size()) > kMaxRequest)
                return Start::NoAnswer;
            received.append(bytes, n);
        }
        return received.left(received.indexOf('\n') + 1) == kAnswer ? Start::HandedOver
                                                                    : Start::NoAnswer;
    }();
    close(fd);
    return answer;
}

bool CLocalSingleInstance::Serve(std::function<void()> bringUp) {
    const std::optional<sockaddr_un> addr = SocketAddress(m_path);
    if (!addr) return false;
    const int fd = NewSocket();
    const auto bind_ = [&] {
        return bind(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) == 0;
    };
    bool listening = fd >= 0 && bind_();
    if (fd >= 0 && !listening && errno == EADDRINUSE) {
        // Claim found nobody answering on it, so it is a crashed instance's socket.
        QFile::remove(m_path);
        listening = bind_();
    }
    listening = listening && listen(fd, 8) == 0;
    // Listening, or given up: either way a start that waits on the lock may go on now.
    Unlock();
    if (!listening) {
        qCWarning(lcInstance) << "cannot listen on" << m_path << ":" << std::strerror(errno);
        if (fd >= 0) close(fd);
        return false;
    }
    m_listenFd = fd;
    m_bringUp = std::move(bringUp);
    m_listener = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(m_listener.get(), &QSocketNotifier::activated, m_listener.get(),
                     [this] { AcceptClients(); });
    return true;
}

void CLocalSingleInstance::AcceptClients() {
    // Only this user can reach the socket: the runtime folder is private to them.
    while (true) {
        const int client = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Lives until its conversation is over; the event loop deletes it.
        new CClient(client, m_bringUp);
    }
}
