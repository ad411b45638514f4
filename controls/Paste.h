// Pastes that never wait on the clipboard's owner. Qt's line edits and spin boxes read the
// clipboard themselves on the GUI thread, which waits seconds for an owner that does not
// answer: at Shift+Insert and the other paste keys, at a middle click (the primary selection),
// and just to open their context menu, which enables Paste only when the clipboard holds text.
// Here the text is asked of a source that hands it over once it has arrived, from the event
// loop, and the menu offers Paste whenever the field can take text.
#pragma once

#include <QClipboard>
#include <QObject>
#include <QPoint>
#include <cstddef>
#include <functional>
#include <optional>

class QAbstractSpinBox;
class QLineEdit;
class QWidget;

namespace paste {

// Where a paste takes its text from: asked for the clipboard or the primary selection and for at
// most so many bytes (one more tells a longer text), it hands the text over once it has arrived.
using Source = std::function<void(QClipboard::Mode mode, std::size_t maxBytes,
                                  std::function<void(const QString& text)> done)>;

// Asks source for the text and inserts it into edit as QLineEdit pastes: it replaces the
// selection, through the edit's validator. Nothing happens when edit is gone or read-only by
// then, nor for an empty text with nothing selected.
void Into(QLineEdit* edit, QClipboard::Mode mode, std::size_t maxBytes, const Source& source);

// How many bytes a paste into a field of maxChars characters fetches: a character takes at most
// four, and a field without a limit (0), or with a huge one, takes only a generous prefix.
std::size_t ByteBudget(int maxChars);

// The mode a paste gesture asks for: Clipboard for the platform's paste keys (Ctrl+V,
// Shift+Insert), Selection for a middle-button release where the platform has a selection;
// nothing for any other event.
std::optional<QClipboard::Mode> GestureMode(const QEvent& e);

// QLineEdit's own context menu, or a spin box's when spin is given (its Select All and its
// steps), with Paste running onPaste; shown at globalPos until it closes.
void ExecMenu(QLineEdit* edit, QPoint globalPos, const std::function<void()>& onPaste,
              QAbstractSpinBox* spin = nullptr);

}  // namespace paste

// Puts every line edit and spin box under a widget that Qt has made (the colour dialog's
// fields) onto a paste source: its paste keys, middle click and context menu go through it.
class CPasteGuard : public QObject {
public:
    // Guards the fields that are under root now. The guard is a child of root.
    static void Install(QWidget* root, paste::Source source);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CPasteGuard(QWidget* root, paste::Source source);
    void Paste(QLineEdit* edit, QClipboard::Mode mode);

    paste::Source m_source;
};
