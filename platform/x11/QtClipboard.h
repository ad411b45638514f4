// The desktop's clipboard (the X11 CLIPBOARD selection) as plain text, with change notices and
// reads that never wait on the program that owns it.
#pragma once

#include <QClipboard>
#include <QObject>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "colour/ClipboardExchange.h"

class CX11ClipboardReader;

class CQtClipboard : public QObject, public colour::IClipboard {
    Q_OBJECT
public:
    using TextHandler = std::function<void(std::string_view text)>;

    explicit CQtClipboard(QObject* parent = nullptr);
    ~CQtClipboard() override;

    // True when the clipboard is ours afterwards, as the X server says.
    bool PutText(std::string_view text) override;

    // Starts the change notices; each carries the clipboard's text up to its first zero byte,
    // and of a longer text than maxBytes its first maxBytes + 1 bytes. X11 tells nobody when a
    // watcher joins, so the joining notice is delivered here, before this returns, with no text.
    // Every later change of the content follows as one notice, from the event loop: on X11 the
    // text is read from its owner without waiting, a newer change supersedes a read still in
    // flight, and our own writes come back with the text we wrote.
    void RegisterViewer(std::size_t maxBytes, TextHandler onNotice);

    // The text of the clipboard or of the primary selection, for a paste: handed to done once it
    // has arrived (at most maxBytes + 1 bytes of it), the empty text when the owner does not
    // answer in time. A newer request supersedes one still in flight.
    void RequestText(QClipboard::Mode mode, std::size_t maxBytes,
                     std::function<void(const QString& text)> done);
    // RequestText as a function, for the fields' pastes.
    std::function<void(QClipboard::Mode, std::size_t, std::function<void(const QString&)>)>
    PasteSource() {
        return [this](QClipboard::Mode mode, std::size_t maxBytes,
                      std::function<void(const QString&)> done) {
            RequestText(mode, maxBytes, std::move(done));
        };
    }

private:
    void OnOwnerChanged(bool ours);
    void Deliver(std::string_view text);

    std::unique_ptr<CX11ClipboardReader> m_reader;  // on X11 only
    std::size_t m_nMaxBytes = 0;
    TextHandler m_onNotice;
    int m_nNoticeRead = 0;  // the read in flight for the latest change, or 0
    int m_nPasteRead = 0;   // the read in flight for a paste, or 0
    int m_nOwnWrites = 0;   // depth of PutText calls in progress
    bool m_bOwnTextKnown = false;
    std::string m_strOwnText;  // what PutText last wrote
};
