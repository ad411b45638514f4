#include "platform/x11/X11Clipboard.h"

#include <QTimer>
#include <string>

#include "platform/QtString.h"
#include "platform/x11/X11ClipboardReader.h"

CX11Clipboard::CX11Clipboard(QObject* parent)
    : CQtClipboard(parent), m_reader(std::make_unique<CX11ClipboardReader>()) {}

CX11Clipboard::~CX11Clipboard() = default;

bool CX11Clipboard::OwnsClipboard() {
    return m_reader->OwnsClipboard();
}

void CX11Clipboard::Watch() {
    // The reader's own connection is opened once the event loop runs, so that it costs the
    // window's first appearance nothing; what the clipboard held until then is not taken in
    // anyway.
    QTimer::singleShot(0, this,
                       [this] { m_reader->Watch([this](Owner owner) { OnOwnerChanged(owner); }); });
}

void CX11Clipboard::OnOwnerChanged(Owner owner) {
    // An owner that serves one request and exits (as `xclip -loops 1` does) hands its text over
    // and then leaves the clipboard to nobody. A read in flight then goes on: its answer may
    // have arrived already, and if not, its deadline ends it; a read of nobody's clipboard would
    // only give the empty text.
    if (owner == Owner::None && m_noticeRead != 0) return;
    m_reader->Cancel(m_noticeRead);
    m_noticeRead = 0;
    if (const std::string* own = OwnText(); owner == Owner::Ours && own) {
        Deliver(*own);
        return;
    }
    // Reading works for our own window too: the request is answered by our event loop, and
    // nothing here waits for it.
    m_noticeRead = m_reader->Read(CX11ClipboardReader::Selection::Clipboard, MaxBytes(),
                                  [this](const std::string& text) {
                                      m_noticeRead = 0;
                                      Deliver(text);
                                  });
}

void CX11Clipboard::RequestText(QClipboard::Mode mode, std::size_t maxBytes, PasteHandler done) {
    m_reader->Cancel(m_pasteRead);
    const auto selection = mode == QClipboard::Selection
                               ? CX11ClipboardReader::Selection::Primary
                               : CX11ClipboardReader::Selection::Clipboard;
    m_pasteRead = m_reader->Read(selection, maxBytes,
                                 [this, done = std::move(done)](const std::string& text) {
                                     m_pasteRead = 0;
                                     done(ToQString(text));
                                 });
}
