// The desktop's clipboard as plain text, as the windows use it: writes, change notices, and reads
// for pastes that never wait on the program that owns the clipboard.
#pragma once

#include <QClipboard>
#include <QString>
#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>

#include "colour/ClipboardExchange.h"

class IClipboardService : public colour::IClipboard {
public:
    using TextHandler = std::function<void(std::string_view text)>;
    using PasteHandler = std::function<void(const QString& text)>;

    // PutText replaces the clipboard's content with the text and is true when the clipboard is
    // ours afterwards, as the desktop says.

    // Starts the change notices; each carries the clipboard's text up to its first zero byte,
    // and of a longer text than maxBytes its first maxBytes + 1 bytes. The first notice tells
    // that the viewer has joined: it comes before this returns, with no text. Every later change
    // of the content follows as one notice, and our own writes come back with the text we
    // wrote.
    virtual void RegisterViewer(std::size_t maxBytes, TextHandler onNotice) = 0;

    // The text of the clipboard or of the primary selection, for a paste: handed to done from the
    // event loop, never inside this call, once it has arrived; the empty text when the owner does
    // not answer in time. Of a longer text than maxBytes no more than maxBytes + 1 bytes need be
    // fetched. A newer request supersedes one still in flight.
    virtual void RequestText(QClipboard::Mode mode, std::size_t maxBytes, PasteHandler done) = 0;

    // RequestText as a function, for the fields' pastes.
    std::function<void(QClipboard::Mode, std::size_t, PasteHandler)> PasteSource() {
        return [this](QClipboard::Mode mode, std::size_t maxBytes, PasteHandler done) {
            RequestText(mode, maxBytes, std::move(done));
        };
    }
};
