// The desktop's clipboard (the X11 CLIPBOARD selection) as plain text, with change notices and
// reads that never wait on the program that owns it.
#pragma once

#include <QObject>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ClipboardService.h"

class CX11ClipboardReader;

class CQtClipboard : public QObject, public IClipboardService {
    Q_OBJECT
public:
    explicit CQtClipboard(QObject* parent = nullptr);
    ~CQtClipboard() override;

    // On X11 the owner is the one the X server names.
    bool PutText(std::string_view text) override;
    // X11 tells nobody when a watcher joins, hence the joining notice. On X11 every change's
    // text is read from its owner without waiting, and a newer change supersedes a read still
    // in flight.
    void RegisterViewer(std::size_t maxBytes, TextHandler onNotice) override;
    void RequestText(QClipboard::Mode mode, std::size_t maxBytes, PasteHandler done) override;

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
