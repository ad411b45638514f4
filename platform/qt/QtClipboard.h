// The clipboard through Qt's own, where it lives in this process (Qt's offscreen platform): it
// never waits on another program, so every notice and every paste reads it at once. The
// clipboards that must read another way build on this one and keep its own-write bookkeeping.
#pragma once

#include <QObject>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/ClipboardService.h"

class CQtClipboard : public QObject, public IClipboardService {
    Q_OBJECT
public:
    explicit CQtClipboard(QObject* parent = nullptr);
    ~CQtClipboard() override;

    bool PutText(std::string_view text) override;
    // Later notices come from Qt's own change signals; our own writes come back during PutText.
    void RegisterViewer(std::size_t maxBytes, TextHandler onNotice) override;
    // The whole text, however long.
    void RequestText(QClipboard::Mode mode, std::size_t maxBytes, PasteHandler done) override;

protected:
    // Whether the clipboard is ours once PutText has written it.
    virtual bool OwnsClipboard();
    // Starts the notices of the changes after the joining one; RegisterViewer calls it first.
    virtual void Watch();

    // Hands one notice to the viewer, cut as RegisterViewer says.
    void Deliver(std::string_view text);
    std::size_t MaxBytes() const { return m_maxBytes; }
    // What PutText last wrote, until Qt tells of a change that was not ours; null after that.
    const std::string* OwnText() const { return m_ownTextKnown ? &m_ownText : nullptr; }

private:
    void OnQtChanged(QClipboard::Mode mode);

    std::size_t m_maxBytes = 0;
    TextHandler m_onNotice;
    int m_ownWrites = 0;  // depth of PutText calls in progress
    bool m_ownTextKnown = false;
    std::string m_ownText;
};
