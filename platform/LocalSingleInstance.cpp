#include "platform/LocalSingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>

namespace {

Q_LOGGING_CATEGORY(lcInstance, "tintpost.instance", QtCriticalMsg)

// The whole conversation: a later start asks, the instance answers once it has taken the
// request, and hangs up.
constexpr char kRequest[] = "show\n";
constexpr char kAnswer[] = "ok\n";
// Nothing longer is ours; a client that sends more is cut off.
constexpr qint64 kMaxRequest = 64;

bool FileNameChar(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'.' || c == u':' || c == u'_' || c == u'-';
}

int Remaining(const QDeadlineTimer& deadline) {
    return static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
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

CLocalSingleInstance::CLocalSingleInstance(const QString& socketPath,
                                           std::chrono::milliseconds answerTimeout)
    : m_path(socketPath), m_answerTimeout(answerTimeout) {}

CLocalSingleInstance::~CLocalSingleInstance() {
    Unlock();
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
    if (m_path.isEmpty()) return Start::First;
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

    QLocalSocket socket;
    socket.connectToServer(m_path);
    // No socket, or one left behind by an instance that crashed (the connection is refused).
    if (!socket.waitForConnected(Remaining(deadline))) return Start::First;

    socket.write(kRequest, sizeof kRequest - 1);
    if (!socket.waitForBytesWritten(Remaining(deadline))) return Start::NoAnswer;
    while (!socket.canReadLine()) {
        if (socket.bytesAvailable() > kMaxRequest || !socket.waitForReadyRead(Remaining(deadline)))
            return Start::NoAnswer;
    }
    return socket.readLine(kMaxRequest) == kAnswer ? Start::HandedOver : Start::NoAnswer;
}

bool CLocalSingleInstance::Serve(std::function<void()> bringUp) {
    if (m_path.isEmpty()) return false;
    m_server = std::make_unique<QLocalServer>();
    bool listening = m_server->listen(m_path);
    if (!listening && m_server->serverError() == QAbstractSocket::AddressInUseError) {
        // Claim found nobody answering on it, so it is a crashed instance's socket.
        QLocalServer::removeServer(m_path);
        listening = m_server->listen(m_path);
    }
    // Listening, or given up: either way a start that waits on the lock may go on now.
    Unlock();
    if (!listening) {
        qCWarning(lcInstance) << "cannot listen on" << m_path << ":" << m_server->errorString();
        m_server.reset();
        return false;
    }

    QLocalServer* server = m_server.get();
    QObject::connect(server, &QLocalServer::newConnection, server, [server, bringUp] {
        while (QLocalSocket* s = server->nextPendingConnection()) {
            QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            QObject::connect(s, &QLocalSocket::readyRead, s, [s, bringUp] {
                if (!s->canReadLine()) {
                    if (s->bytesAvailable() > kMaxRequest) {
                        s->abort();
                        s->deleteLater();
                    }
                    return;
                }
                if (s->readLine(kMaxRequest) == kRequest) {
                    s->write(kAnswer, sizeof kAnswer - 1);
                    bringUp();
                }
                s->disconnectFromServer();
            });
        }
    });
    return true;
}
