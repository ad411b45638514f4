// The desktop's clipboard (the X11 CLIPBOARD selection) as plain text.
#pragma once

#include <QObject>
#include <functional>

#include "colour/ClipboardExchange.h"

class CQtClipboard : public QObject, public colour::IClipboard {
    Q_OBJECT
public:
    explicit CQtClipboard(QObject* parent = nullptr);

    std::string ReadText(std::size_t maxBytes) override;
    // True when the clipboard is ours afterwards.
    bool PutText(std::string_view text) override;

    // Starts the change notices. X11 tells nobody when a watcher joins, so the joining notice is
    // delivered here, before this returns; every later change of the content follows as one
    // notice. Our own writes come back as notices too, from inside PutText.
    void RegisterViewer(std::function<void()> onNotice);

private:
    std::function<void()> m_onNotice;
};
