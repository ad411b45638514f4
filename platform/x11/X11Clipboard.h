// The desktop's clipboard on X11, the CLIPBOARD selection: Qt's clipboard for the writes, and a
// reader of our own for every read, as Qt's reads wait seconds on an owner that does not answer.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/qt/QtClipboard.h"
#include "platform/x11/X11ClipboardReader.h"

class CX11Clipboard : public CQtClipboard {
public:
    explicit CX11Clipboard(QObject* parent = nullptr);
    ~CX11Clipboard() override;

    // At most maxBytes + 1 bytes of the text, read from its owner without waiting.
    void RequestText(QClipboard::Mode mode, std::size_t maxBytes, PasteHandler done) override;

protected:
    // As the X server names the owner.
    bool OwnsClipboard() override;
    // X11 tells nobody when a watcher joins, hence the joining notice. Each later change of the
    // owner is read from the new owner without waiting; a newer change supersedes a read still
    // in flight.
    void Watch() override;

private:
    using Owner = CX11ClipboardReader::Owner;
    void OnOwnerChanged(Owner owner);

    std::unique_ptr<CX11ClipboardReader> m_reader;
    int m_noticeRead = 0;  // the read in flight for the latest change, or 0
    int m_pasteRead = 0;   // the read in flight for a paste, or 0
};
