#include "platform/x11/QtClipboard.h"

#include <QGuiApplication>
#include <QTimer>

#include "platform/x11/X11ClipboardReader.h"

namespace {

std::string_view UpToZero(std::string_view text, std::size_t maxBytes) {
    text = text.substr(0, text.find('\0'));
    return maxBytes < text.size() ? text.substr(0, maxBytes + 1) : text;
}

}  // namespace

CQtClipboard::CQtClipboard(QObject* parent) : QObject(parent) {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        m_reader = std::make_unique<CX11ClipboardReader>();
    }
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        connect(clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode != QClipboard::Clipboard) return;
            // A write by someone else in this process (a field's copy): its text is not known
            // here, so the notice will read it from our own window like any other owner's.
            if (m_nOwnWrites == 0) m_bOwnTextKnown = false;
            // Where Qt's clipboard cannot block (it lives in this process), its own notices
            // serve, with the local text.
            if (!m_reader && m_onNotice) {
                const QByteArray bytes = QGuiApplication::clipboard()->text().toUtf8();
                Deliver(
                    std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
            }
        });
    }
}

CQtClipboard::~CQtClipboard() = default;

bool CQtClipboard::PutText(std::string_view text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    m_strOwnText = text;
    ++m_nOwnWrites;
    clipboard->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                       QClipboard::Clipboard);
    --m_nOwnWrites;
    m_bOwnTextKnown = true;
    if (m_reader) return m_reader->OwnsClipboard();
    // The offscreen platform's clipboard lives in this process, nobody can take it, and it never
    // reports an owner.
    return clipboard->ownsClipboard() || QGuiApplication::platformName() == u"offscreen";
}

void CQtClipboard::RegisterViewer(std::size_t maxBytes, TextHandler onNotice) {
    m_nMaxBytes = maxBytes;
    m_onNotice = std::move(onNotice);
    // The reader's own connection is opened once the event loop runs, so that it costs the
    // window's first appearance nothing; what the clipboard held until then is not taken in
    // anyway.
    if (m_reader) {
        QTimer::singleShot(
            0, this, [this] { m_reader->Watch([this](bool ours) { OnOwnerChanged(ours); }); });
    }
    Deliver({});
}

void CQtClipboard::Deliver(std::string_view text) {
    if (m_onNotice) m_onNotice(UpToZero(text, m_nMaxBytes));
}

void CQtClipboard::OnOwnerChanged(bool ours) {
    m_reader->Cancel(m_nNoticeRead);
    m_nNoticeRead = 0;
    if (ours && m_bOwnTextKnown) {
        Deliver(m_strOwnText);
        return;
    }
    // Reading works for our own window too: the request is answered by our event loop, and
    // nothing here waits for it.
    m_nNoticeRead = m_reader->Read(CX11ClipboardReader::Selection::Clipboard, m_nMaxBytes,
                                   [this](std::string text) {
                                       m_nNoticeRead = 0;
                                       Deliver(text);
                                   });
}

void CQtClipboard::RequestText(QClipboard::Mode mode, std::size_t maxBytes, PasteHandler done) {
    if (!m_reader) {
        // In-process clipboards answer at once; the answer still comes from the event loop, as
        // on X11.
        QClipboard* clipboard = QGuiApplication::clipboard();
        const QString text = clipboard ? clipboard->text(mode) : QString();
        QTimer::singleShot(0, this, [done = std::move(done), text] { done(text); });
        return;
    }
    m_reader->Cancel(m_nPasteRead);
    const auto selection = mode == QClipboard::Selection
                               ? CX11ClipboardReader::Selection::Primary
                               : CX11ClipboardReader::Selection::Clipboard;
    m_nPasteRead =
        m_reader->Read(selection, maxBytes, [this, done = std::move(done)](std::string text) {
            m_nPasteRead = 0;
            done(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        });
}
