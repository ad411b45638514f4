#include "platform/qt/QtClipboard.h"

#include <QGuiApplication>
#include <QTimer>

#include "platform/QtString.h"

namespace {

std::string_view UpToZero(std::string_view text, std::size_t maxBytes) {
    text = text.substr(0, text.find('\0'));
    return maxBytes < text.size() ? text.substr(0, maxBytes + 1) : text;
}

}  // namespace

CQtClipboard::CQtClipboard(QObject* parent) : QObject(parent) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        connect(clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            // A write by someone else in this process (a field's copy): its text is not known
            // here, so a notice has to read it like any other owner's.
            if (mode == QClipboard::Clipboard && m_ownWrites == 0) m_ownTextKnown = false;
        });
    }
}

CQtClipboard::~CQtClipboard() = default;

bool CQtClipboard::PutText(std::string_view text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    m_ownText = text;
    ++m_ownWrites;
    clipboard->setText(ToQString(text), QClipboard::Clipboard);
    --m_ownWrites;
    m_ownTextKnown = true;
    return OwnsClipboard();
}

bool CQtClipboard::OwnsClipboard() {
    // The offscreen platform's clipboard lives in this process, nobody can take it, and it never
    // reports an owner.
    return QGuiApplication::clipboard()->ownsClipboard() ||
           QGuiApplication::platformName() == u"offscreen";
}

void CQtClipboard::RegisterViewer(std::size_t maxBytes, TextHandler onNotice) {
    m_maxBytes = maxBytes;
    m_onNotice = std::move(onNotice);
    Watch();
    Deliver({});
}

void CQtClipboard::Watch() {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        connect(clipboard, &QClipboard::changed, this, &CQtClipboard::OnQtChanged,
                Qt::UniqueConnection);
    }
}

void CQtClipboard::OnQtChanged(QClipboard::Mode mode) {
    if (mode != QClipboard::Clipboard) return;
    const QByteArray bytes = QGuiApplication::clipboard()->text().toUtf8();
    Deliver(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void CQtClipboard::Deliver(std::string_view text) {
    if (m_onNotice) m_onNotice(UpToZero(text, m_maxBytes));
}

void CQtClipboard::RequestText(QClipboard::Mode mode, std::size_t /*maxBytes*/, PasteHandler done) {
    // The answer comes from the event loop even here, as where it has to be fetched.
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = clipboard ? clipboard->text(mode) : QString();
    QTimer::singleShot(0, this, [done = std::move(done), text] { done(text); });
}
