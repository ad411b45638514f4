#include "platform/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/X11ClipboardReader.h"

CQtClipboard::CQtClipboard(QObject* parent) : QObject(parent) {}

namespace {

// One connection of our own for the whole process, opened at the first read from another client.
CX11ClipboardReader* OtherOwnerReader() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    static CX11ClipboardReader reader;
    return reader.Available() ? &reader : nullptr;
}

}  // namespace

std::string CQtClipboard::ReadText(std::size_t maxBytes) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return {};
    // While we own the selection Qt gives its local copy. Asking the server then would send the
    // request to this very thread, which cannot answer it while it waits here.
    if (!clipboard->ownsClipboard()) {
        if (CX11ClipboardReader* reader = OtherOwnerReader()) return reader->ReadText(maxBytes);
    }
    const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText()) return {};
    const QByteArray bytes = data->text().toUtf8();
    const qsizetype end = bytes.indexOf('\0');
    const std::size_t length = static_cast<std::size_t>(end < 0 ? bytes.size() : end);
    return std::string(bytes.constData(), maxBytes < length ? maxBytes + 1 : length);
}

bool CQtClipboard::PutText(std::string_view text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    clipboard->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                       QClipboard::Clipboard);
    // Another client may take the selection in the same instant. The offscreen platform's
    // clipboard lives in this process, nobody can take it, and it never reports an owner.
    return clipboard->ownsClipboard() || QGuiApplication::platformName() == u"offscreen";
}

void CQtClipboard::RegisterViewer(std::function<void()> onNotice) {
    m_onNotice = std::move(onNotice);
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        connect(clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard && m_onNotice) m_onNotice();
        });
    }
    if (m_onNotice) m_onNotice();
}
