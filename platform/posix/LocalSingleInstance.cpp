#include "platform/posix/LocalSingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcInstance, "tintpost.instance", QtCriticalMsg)

// The whole conversation: a later start asks (RequestLine), the instance answers once it has
// taken the request, and hangs up.
constexpr char kAnswer[] = "ok\n";
// Nothing longer is ours; a client that sends more is cut off.
constexpr std::size_t kMaxRequest = 256;
static_assert(kMaxRequest > CLocalSingleInstance::kMaxToken + sizeof "show \n");

constexpr struct {
    SInstanceRequest::Kind kind;
    const char* verb;
} kVerbs[] = {
    {SInstanceRequest::Kind::Show, "show"},
    {SInstanceRequest::Kind::Pick, "pick"},
};

// Out of descriptors with no client of ours to end, accepting is tried again after this long.
constexpr int kAcceptRetryMs = 250;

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

// The later start's side: 0 once connected, else why not. A full backlog (an instance busy with
// other clients) refuses at once with EAGAIN and has a place again as soon as the instance takes
// its next client, so that is tried again until the deadline.
int Connect(int fd, const sockaddr_un& addr, const QDeadlineTimer& deadline) {
    while (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno == EAGAIN && !deadline.hasExpired()) {
            QThread::msleep(10);
            continue;
        }
        if (errno != EINPROGRESS) return errno;
        if (!WaitFor(fd, POLLOUT, deadline)) return ETIMEDOUT;
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
        return error;
    }
    return 0;
}

// What a path holds, for a message.
QString Kind(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return QStringLiteral("a directory");
    if (S_ISLNK(st.st_mode)) return QStringLiteral("a symbolic link");
    if (S_ISREG(st.st_mode)) return QStringLiteral("a file");
    return QStringLiteral("a special file");
}

// One client of the serving instance: reads its request, answers a real one, hangs up. A client
// that has not sent a whole request within the patience is hung up on.
class CClient : public QObject {
public:
    CClient(QObject* parent, int fd, std::function<void(const SInstanceRequest&)> onRequest,
            std::function<void()> ended)
        : QObject(parent),
          m_fd(fd),
          m_notifier(fd, QSocketNotifier::Read),
          m_onRequest(std::move(onRequest)),
          m_ended(std::move(ended)) {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { OnReadable(false); });
        m_patience.setSingleShot(true);
        // A busy event loop may deliver the timeout before the request that came in time.
        connect(&m_patience, &QTimer::timeout, this, [this] { OnReadable(true); });
        m_patience.start(CLocalSingleInstance::kRequestPatience);
    }
    ~CClient() override { close(m_fd); }

private:
    void OnReadable(bool lastChance) {
        char bytes[kMaxRequest + 1];
        const ssize_t n = read(m_fd, bytes, sizeof bytes);
        const bool wouldBlock = n < 0 && (errno == EAGAIN || errno == EINTR);
        if (wouldBlock && !lastChance) return;
        if (n > 0) m_received.append(bytes, n);
        const qsizetype end = m_received.indexOf('\n');
        if (n > 0 && end < 0 && static_cast<std::size_t>(m_received.size()) <= kMaxRequest &&
            !lastChance)
            return;
        // A whole line, too much, too late, or the client hung up: this conversation is over.
        if (end < 0) {
            const auto got = static_cast<std::size_t>(m_received.size());
            if (got > kMaxRequest)
                qCWarning(lcInstance) << "a client sent more than" << kMaxRequest
                                      << "bytes without a request; hung up on it";
            else if (lastChance)
                qCWarning(lcInstance).nospace() << "a client sent no whole request within "
                                                << CLocalSingleInstance::kRequestPatience.count()
                                                << " ms (" << got << " bytes); hung up on it";
            else
                qCInfo(lcInstance) << "a client hung up after" << got << "bytes";
        }
        m_notifier.setEnabled(false);
        m_patience.stop();
        const std::optional<SInstanceRequest> request =
            end >= 0 ? CLocalSingleInstance::ParseRequest(m_received.left(end + 1)) : std::nullopt;
        if (request) {
            [[maybe_unused]] const ssize_t written = write(m_fd, kAnswer, sizeof kAnswer - 1);
            m_onRequest(*request);
        } else if (end >= 0) {
            qCWarning(lcInstance) << "a client sent a request of" << end + 1
                                  << "bytes that is none of ours; hung up on it";
        }
        m_ended();
        deleteLater();
    }

    int m_fd;
    QSocketNotifier m_notifier;
    QTimer m_patience;
    std::function<void(const SInstanceRequest&)> m_onRequest;
    std::function<void()> m_ended;
    QByteArray m_received;
};

// Whether path is a socket that nobody listens on any more, as a crashed instance leaves it;
// only then is it removed. errno says why not otherwise.
bool RemoveStaleSocket(const QByteArray& path, const sockaddr_un& addr) {
    struct stat st {};
    if (lstat(path.constData(), &st) != 0) return false;
    if (!S_ISSOCK(st.st_mode)) {
        errno = ENOTSOCK;
        return false;
    }
    const int probe = NewSocket();
    if (probe < 0) return false;
    const bool refused =
        connect(probe, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 &&
        errno == ECONNREFUSED;
    close(probe);
    if (!refused) {
        errno = EADDRINUSE;
        return false;
    }
    return unlink(path.constData()) == 0;
}

}  // namespace

CLocalSingleInstance::CLocalSingleInstance()
    : CLocalSingleInstance([] {
          // Qt checks that the folder is the user's own and private, and falls back to one it
          // makes so when XDG_RUNTIME_DIR is unset; empty when neither is possible.
          const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
          return dir.isEmpty() ? QString()
                               : dir + u'/' + SocketName(qEnvironmentVariable("DISPLAY"));
      }()) {}

CLocalSingleInstance::CLocalSingleInstance(QString socketPath,
                                           std::chrono::milliseconds answerTimeout)
    : m_path(std::move(socketPath)), m_answerTimeout(answerTimeout) {}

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
    // Ours while we listened on it; a later start finds no socket and runs at once. Whatever has
    // been put in its place since is not ours to remove.
    const QByteArray path = QFile::encodeName(m_path);
    struct stat st {};
    if (lstat(path.constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_dev == m_socketDevice &&
        st.st_ino == m_socketInode)
        unlink(path.constData());
}

void CLocalSingleInstance::Unguard(const QString& why) {
    qCWarning(lcInstance).noquote() << why;
    if (m_unguarded.isEmpty()) m_unguarded = why;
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

QByteArray CLocalSingleInstance::RequestLine(const SInstanceRequest& request) {
    QByteArray line;
    for (const auto& v : kVerbs) {
        if (v.kind == request.kind) line = v.verb;
    }
    if (IsActivationToken(request.activationToken))
        line += ' ' + QByteArray::fromStdString(request.activationToken);
    return line + '\n';
}

std::optional<SInstanceRequest> CLocalSingleInstance::ParseRequest(const QByteArray& line) {
    if (!line.endsWith('\n')) return std::nullopt;
    const QByteArray body = line.chopped(1);
    const qsizetype space = body.indexOf(' ');
    const QByteArray verb = space < 0 ? body : body.left(space);
    for (const auto& v : kVerbs) {
        if (verb != v.verb) continue;
        SInstanceRequest request{v.kind, {}};
        if (space < 0) return request;
        request.activationToken = body.mid(space + 1).toStdString();
        if (!IsActivationToken(request.activationToken)) return std::nullopt;
        return request;
    }
    return std::nullopt;
}

ISingleInstance::Start CLocalSingleInstance::Claim(const SInstanceRequest& request) {
    const std::optional<sockaddr_un> addr = SocketAddress(m_path);
    if (!addr) {
        Unguard(m_path.isEmpty() ? QStringLiteral("there is no private runtime folder")
                                 : QStringLiteral("the socket path %1 is too long").arg(m_path));
        return Start::First;
    }
    const QDeadlineTimer deadline(m_answerTimeout.count());
    // Another start in its first moments holds the lock until it listens. The kernel lets go
    // of a lock when its process ends, however it ends, so a crash leaves none behind. Without
    // the lock, go on anyway: the socket still tells whether an instance runs. A link in its
    // place is not followed, so that nothing is created wherever it points.
    const QString lockPath = m_path + QStringLiteral(".lock");
    m_lockFd = open(QFile::encodeName(lockPath).constData(),
                    O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    struct stat st {};
    if (m_lockFd < 0 || fstat(m_lockFd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno;
        const bool opened = m_lockFd >= 0;
        Unlock();
        if (opened) {
            Unguard(QStringLiteral("the lock file %1 is %2").arg(lockPath, Kind(st)));
        } else if (error == ELOOP) {
            Unguard(QStringLiteral("the lock file %1 is a symbolic link").arg(lockPath));
        } else {
            Unguard(QStringLiteral("cannot open the lock file %1: %2")
                        .arg(lockPath, QString::fromLocal8Bit(std::strerror(error))));
        }
    }
    while (m_lockFd >= 0 && flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK || deadline.hasExpired()) {
            Unlock();
            break;
        }
        QThread::msleep(10);
    }

    const int fd = NewSocket();
    if (fd < 0) return Start::First;
    const QByteArray line = RequestLine(request);
    const auto length = static_cast<ssize_t>(line.size());
    const auto answer = [&]() -> Start {
        // No socket, or one left behind by an instance that crashed (the connection is refused);
        // but an instance too busy to take us in time is there.
        if (const int error = Connect(fd, *addr, deadline))
            return error == EAGAIN || error == ETIMEDOUT ? Start::NoAnswer : Start::First;
        if (!WaitFor(fd, POLLOUT, deadline) ||
            send(fd, line.constData(), static_cast<std::size_t>(length), MSG_NOSIGNAL) != length)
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

bool CLocalSingleInstance::Serve(std::function<void(const SInstanceRequest&)> onRequest) {
    const std::optional<sockaddr_un> addr = SocketAddress(m_path);
    if (!addr) return false;
    const QByteArray path = QFile::encodeName(m_path);
    const int fd = NewSocket();
    const auto bind_ = [&] {
        return bind(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) == 0;
    };
    bool listening = fd >= 0 && bind_();
    int error = listening ? 0 : errno;
    // Claim found nobody answering there, but only a socket that still refuses connections is
    // a crashed instance's; whatever else holds the path is left alone.
    if (error == EADDRINUSE) {
        listening = RemoveStaleSocket(path, *addr) && bind_();
        error = listening ? 0 : errno;
    }
    struct stat st {};
    if (listening && (listen(fd, 8) != 0 || lstat(path.constData(), &st) != 0)) {
        listening = false;
        error = errno;
    }
    // Listening, or given up: either way a start that waits on the lock may go on now.
    Unlock();
    if (!listening) {
        if (error == ENOTSOCK && lstat(path.constData(), &st) == 0) {
            Unguard(QStringLiteral("%1 is %2, not a socket").arg(m_path, Kind(st)));
        } else if (error == EADDRINUSE) {
            Unguard(QStringLiteral("another process listens on %1").arg(m_path));
        } else {
            Unguard(QStringLiteral("cannot listen on %1: %2")
                        .arg(m_path, QString::fromLocal8Bit(std::strerror(error))));
        }
        if (fd >= 0) close(fd);
        return false;
    }
    m_listenFd = fd;
    m_socketDevice = st.st_dev;
    m_socketInode = st.st_ino;
    m_onRequest = std::move(onRequest);
    m_listener = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(m_listener.get(), &QSocketNotifier::activated, m_listener.get(),
                     [this] { AcceptClients(); });
    return true;
}

void CLocalSingleInstance::AcceptClients() {
    // Only this user can reach the socket: the runtime folder is private to them.
    while (m_clients < kMaxClients) {
        const int client = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            const int error = errno;
            if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
                qCWarning(lcInstance).noquote()
                    << QStringLiteral("cannot take a client in: %1; listening rests %2 ms")
                           .arg(QString::fromLocal8Bit(std::strerror(error)))
                           .arg(kAcceptRetryMs);
                // The connection stays in the backlog, so the notifier would fire again at once
                // and for ever: listening rests until a client ends or a while has passed.
                m_listener->setEnabled(false);
                QTimer::singleShot(kAcceptRetryMs, m_listener.get(),
                                   [this] { m_listener->setEnabled(true); });
            }
            return;
        }
        ++m_clients;
        // Lives until its conversation is over; the event loop deletes it.
        new CClient(m_listener.get(), client, m_onRequest, [this] { OnClientEnded(); });
    }
    qCInfo(lcInstance) << kMaxClients << "clients at once; the next wait until one ends";
    m_listener->setEnabled(false);
}

void CLocalSingleInstance::OnClientEnded() {
    --m_clients;
    m_listener->setEnabled(true);
}
