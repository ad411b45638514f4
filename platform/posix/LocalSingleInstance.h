// The single instance over a Unix-domain socket in the user's runtime folder ($XDG_RUNTIME_DIR),
// one socket per X display, so that the same user on two displays runs two instances. A lock
// file beside the socket keeps two simultaneous starts from both taking the name. The socket is
// plain POSIX under a QSocketNotifier rather than Qt's network module, which every start would
// otherwise load with its Kerberos and proxy libraries before the window can show.
#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

#include "platform/ActivationToken.h"
#include "platform/SingleInstance.h"

class QSocketNotifier;

class CLocalSingleInstance : public ISingleInstance {
public:
    // The socket for this user and display: <runtime folder>/tintpost-<display>.
    CLocalSingleInstance();
    // A socket of the caller's choosing, for tests.
    explicit CLocalSingleInstance(QString socketPath,
                                  std::chrono::milliseconds answerTimeout = kAnswerTimeout);
    ~CLocalSingleInstance() override;
    CLocalSingleInstance(const CLocalSingleInstance&) = delete;
    CLocalSingleInstance& operator=(const CLocalSingleInstance&) = delete;

    Start Claim(const SInstanceRequest& request) override;
    bool Serve(std::function<void(const SInstanceRequest&)> onRequest) override;
    // Gives the name up: later starts find no instance and run themselves. For the end of the
    // run, before what may keep the process a while (a clipboard manager taking the clipboard
    // over); the destructor does it too.
    void Release();

    const QString& SocketPath() const { return m_path; }
    // Why a later start on this display might run a second instance (no runtime folder, a lock
    // file that is not a plain file, a socket path held by something else); empty while one
    // instance is guaranteed. The first such problem of Claim or Serve.
    const QString& Unguarded() const { return m_unguarded; }

    // The socket's file name for a value of DISPLAY: the screen number is dropped (":1.0" and
    // ":1" are one display), and anything that is not a plain file-name character becomes '_'.
    static QString SocketName(const QString& display);

    // The request as one line on the socket: "show" or "pick", a space and the activation token
    // when there is one, and a line feed. A token that is not 1 to kMaxToken bytes of printable
    // ASCII other than space is left out.
    static QByteArray RequestLine(const SInstanceRequest& request);
    // The request a line (with its line feed) stands for; nothing for anything else.
    static std::optional<SInstanceRequest> ParseRequest(const QByteArray& line);
    static constexpr std::size_t kMaxToken = kMaxActivationToken;

    // Long enough for an instance that is busy starting up or in a short clipboard read; a
    // stopped instance is given up on after it.
    static constexpr std::chrono::milliseconds kAnswerTimeout{3000};
    // Clients that connect and say nothing must not use up the descriptors that later starts
    // need: one that has sent no whole request in this time is hung up on, and no more than
    // kMaxClients are held at once (the kernel's backlog keeps the next ones waiting).
    static constexpr std::chrono::milliseconds kRequestPatience{1000};
    static constexpr int kMaxClients = 16;

private:
    QString m_path;
    std::chrono::milliseconds m_answerTimeout;
    QString m_unguarded;
    void Unguard(const QString& why);
    void Unlock();

    void AcceptClients();
    void OnClientEnded();

    // The lock, held from Claim until Serve has taken the name.
    int m_lockFd = -1;
    // The socket Serve listens on, and its notifier on the event loop.
    int m_listenFd = -1;
    std::unique_ptr<QSocketNotifier> m_listener;
    std::function<void(const SInstanceRequest&)> m_onRequest;
    int m_clients = 0;
    // The socket file as bound, so that an end removes only that file.
    quint64 m_socketDevice = 0;
    quint64 m_socketInode = 0;
};
