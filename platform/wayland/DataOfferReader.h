// Reads the text of a Wayland data offer without ever waiting for the client that offers it.
//
// The offering client writes the text into a pipe of ours, as the protocols of the Wayland
// clipboard have it; the read end is non-blocking and watched by a socket notifier, so a read
// only asks and returns, and each piece is taken when it arrives, as an event of the loop. The
// client has kDeadlineMs for each piece, the same as an X11 owner has for each answer: one that
// never writes, or writes and never closes its end, ends the read with the empty text and costs
// nothing meanwhile. Only as many bytes as the caller asks for are read, whatever the client
// goes on writing. One read at a time: a newer offer supersedes the read in flight.
#pragma once

#include <QObject>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;
class QTimer;

class CDataOfferReader : public QObject {
    Q_OBJECT
public:
    // Asks the offering client to write the offer as mimeType into fd. Must not keep fd, which
    // is closed right after.
    using Receive = std::function<void(const std::string& mimeType, int fd)>;
    using TextHandler = std::function<void(std::string text)>;

    static constexpr int kDeadlineMs = 200;

    explicit CDataOfferReader(QObject* parent = nullptr);
    ~CDataOfferReader() override;

    // The type a text is read as among the offered ones, the most exact first; empty when none
    // is text.
    static std::string TextType(const std::vector<std::string>& mimeTypes);

    // Reads an offer of these types: its text up to the first zero byte, and of a longer text
    // than maxBytes its first maxBytes + 1 bytes. done runs later from the event loop, never
    // inside this call: with the empty text at once when no type is text (receive is then not
    // asked), and when the client does not finish in time or anything fails. A read still in
    // flight ends without its handler.
    void Read(const std::vector<std::string>& mimeTypes, std::size_t maxBytes,
              const Receive& receive, TextHandler done);
    // Ends the read in flight without its handler.
    void Cancel();
    bool Reading() const { return m_done != nullptr; }

private:
    void OnReadable();
    void Finish(std::string text);
    void Stop();

    int m_fd = -1;
    std::size_t m_wanted = 0;  // bytes, one past what the caller asked for
    std::string m_text;
    TextHandler m_done;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer* m_deadline = nullptr;
    unsigned m_read = 0;  // tells a read that was posted an end from its successors
};
