#include "platform/wayland/DataOfferReader.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/wayland/WaylandLog.h"

namespace {

// The Wayland clipboard's category, shared by name with the data control's.

// Text as the offering clients name it: the MIME types first, then the X11 targets that
// XWayland's bridge passes on. A type without a charset is taken as UTF-8 too, as every Wayland
// client writes it; colour values are ASCII anyway.
constexpr const char* kTextTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain",
                                      "TEXT", "STRING"};

}  // namespace

CDataOfferReader::CDataOfferReader(QObject* parent) : QObject(parent) {
    m_deadline = new QTimer(this);
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        qCWarning(lcWayland).nospace() << "a read of the Wayland selection hit its deadline of "
                                       << kDeadlineMs << " ms (" << m_text.size() << " bytes kept)";
        Finish({});
    });
}

CDataOfferReader::~CDataOfferReader() {
    Cancel();
}

std::string CDataOfferReader::TextType(const std::vector<std::string>& mimeTypes) {
    for (const char* wanted : kTextTypes) {
        const auto found = std::find_if(mimeTypes.begin(), mimeTypes.end(), [&](const auto& t) {
            return strcasecmp(t.c_str(), wanted) == 0;
        });
        if (found != mimeTypes.end()) return *found;
    }
    return {};
}

void CDataOfferReader::Read(const std::vector<std::string>& mimeTypes, std::size_t maxBytes,
                            const Receive& receive, TextHandler done) {
    Cancel();
    m_done = std::move(done);
    m_wanted = maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1;
    const unsigned read = m_read;
    const auto failLater = [this, read] {
        QTimer::singleShot(0, this, [this, read] {
            if (read == m_read) Finish({});
        });
    };
    const std::string type = TextType(mimeTypes);
    int fds[2];
    if (type.empty()) {
        qCInfo(lcWayland) << "the selection offers no text among its" << mimeTypes.size()
                          << "types";
        failLater();
        return;
    }
    if (pipe2(fds, O_CLOEXEC) != 0) {
        const int error = errno;
        qCWarning(lcWayland) << "no pipe for a read:" << std::strerror(error);
        failLater();
        return;
    }
    // Only our end is non-blocking: the client's writes may wait for us, ours never for it.
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    receive(type, fds[1]);
    close(fds[1]);
    m_fd = fds[0];
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &CDataOfferReader::OnReadable);
    m_deadline->start(kDeadlineMs);
}

void CDataOfferReader::OnReadable() {
    char buffer[4096];
    bool progressed = false;
    while (m_fd >= 0) {
        const std::size_t room = std::min(sizeof buffer, m_wanted - m_text.size());
        const ssize_t n = read(m_fd, buffer, room);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A piece came: the client has its time again for the next.
            if (progressed) m_deadline->start(kDeadlineMs);
            return;
        }
        if (n < 0) {
            const int error = errno;
            qCWarning(lcWayland) << "reading the selection failed:" << std::strerror(error);
        }
        if (n <= 0) {
            // The end of the text, or a client gone wrong: what came is all there is.
            Finish(n == 0 ? std::move(m_text) : std::string());
            return;
        }
        const std::string_view piece(buffer, static_cast<std::size_t>(n));
        const std::size_t zero = piece.find('\0');
        m_text.append(piece.substr(0, zero));
        progressed = true;
        // Nothing after these bytes could change the text: the client may go on writing into
        // a pipe nobody reads, which is its own affair.
        if (zero != std::string_view::npos || m_text.size() >= m_wanted) {
            Finish(std::move(m_text));
            return;
        }
    }
}

void CDataOfferReader::Cancel() {
    Stop();
    m_done = nullptr;
}

void CDataOfferReader::Stop() {
    ++m_read;
    m_deadline->stop();
    if (m_notifier) {
        // This may run inside the notifier's own signal.
        m_notifier->setEnabled(false);
        m_notifier.release()->deleteLater();
    }
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    m_text.clear();
}

void CDataOfferReader::Finish(std::string text) {
    TextHandler done = std::move(m_done);
    m_done = nullptr;
    Stop();
    if (done) done(std::move(text));
}
