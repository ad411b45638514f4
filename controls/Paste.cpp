/*
 * Takes over pasting in line edits and spin boxes, so that the text comes from a paste source. An
 * installed guard filters the fields' events: a paste gesture goes to Into, which asks the source
 * and inserts the answer, and a context menu event opens ExecMenu, whose Paste entry takes the
 * same way. The answer may come after the field has closed or become read-only, so the field is
 * held by a QPointer and tested again before the insert.
 */
#include "controls/Paste.h"

#include <QAbstractSpinBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSpinBox>
#include <algorithm>

namespace paste {

// The cast comes before the multiplication, so a huge maxChars cannot overflow an int. A field of
// 7 characters gets 28 bytes, one with Qt's default maximum of 32767 gets 131068, and from 262144
// characters on the cap of 1 MiB holds.
std::size_t ByteBudget(int maxChars) {
    constexpr std::size_t kMostBytes = 1 << 20;
    return maxChars > 0 ? std::min(static_cast<std::size_t>(maxChars) * 4, kMostBytes) : kMostBytes;
}

std::optional<QClipboard::Mode> GestureMode(const QEvent& e) {
    if (e.type() == QEvent::KeyPress &&
        static_cast<const QKeyEvent&>(e).matches(QKeySequence::Paste))
        return QClipboard::Clipboard;
    // Where the platform has no selection, a middle release falls through to nullopt and stays an
    // ordinary mouse event.
    if (e.type() == QEvent::MouseButtonRelease &&
        static_cast<const QMouseEvent&>(e).button() == Qt::MiddleButton &&
        QGuiApplication::clipboard()->supportsSelection())
        return QClipboard::Selection;
    return std::nullopt;
}

void Into(QLineEdit* edit, QClipboard::Mode mode, std::size_t maxBytes, const Source& source) {
    if (edit->isReadOnly()) return;
    source(mode, maxBytes, [guarded = QPointer<QLineEdit>(edit)](const QString& text) {
        // An empty text still goes to insert when something is selected, since insert then deletes
        // the selection.
        if (!guarded || guarded->isReadOnly() || (text.isEmpty() && !guarded->hasSelectedText()))
            return;
        guarded->insert(text);
    });
}

void ExecMenu(QLineEdit* edit, QPoint globalPos, const std::function<void()>& onPaste,
              QAbstractSpinBox* spin) {
    // The entries are looked up under the contexts of Qt's own classes, so the translations loaded
    // for Qt serve here too.
    const auto tr = [](const char* context, const char* text) {
        return QCoreApplication::translate(context, text);
    };
    const char* const le = "QLineEdit";
    const bool editable = !edit->isReadOnly();
    const bool selected = edit->hasSelectedText();
    QMenu menu(edit);
    menu.addAction(tr(le, "&Undo"), edit, &QLineEdit::undo)
        ->setEnabled(editable && edit->isUndoAvailable());
    menu.addAction(tr(le, "&Redo"), edit, &QLineEdit::redo)
        ->setEnabled(editable && edit->isRedoAvailable());
    menu.addSeparator();
    menu.addAction(tr(le, "Cu&t"), edit, &QLineEdit::cut)->setEnabled(editable && selected);
    menu.addAction(tr(le, "&Copy"), edit, &QLineEdit::copy)->setEnabled(selected);
    menu.addAction(tr(le, "&Paste"), edit, onPaste)->setEnabled(editable);
    menu.addAction(tr(le, "Delete"), edit, &QLineEdit::del)->setEnabled(editable && selected);
    menu.addSeparator();
    if (!spin) {
        menu.addAction(tr(le, "Select All"), edit, &QLineEdit::selectAll)
            ->setEnabled(!edit->text().isEmpty());
    } else {
        const char* const sb = "QAbstractSpinBox";
        menu.addAction(tr(sb, "&Select All"), spin, &QAbstractSpinBox::selectAll)
            ->setEnabled(!edit->text().isEmpty());
        menu.addSeparator();
        // A spin box tells which ways it can step only to its subclasses; the number boxes
        // say it through their range.
        const auto* numbers = qobject_cast<const QSpinBox*>(spin);
        // A wrapping box can step past either end, so both steps stay enabled. Without wrapping, a
        // box of 0 to 255 standing at 255 offers just Step down. For a spin box that is no
        // QSpinBox the range is unknown here, and both stay enabled unless it is read-only.
        const bool wraps = spin->wrapping();
        const bool steps = !spin->isReadOnly();
        menu.addAction(tr(sb, "&Step up"), spin, &QAbstractSpinBox::stepUp)
            ->setEnabled(steps && (!numbers || wraps || numbers->value() < numbers->maximum()));
        menu.addAction(tr(sb, "Step &down"), spin, &QAbstractSpinBox::stepDown)
            ->setEnabled(steps && (!numbers || wraps || numbers->value() > numbers->minimum()));
    }
    menu.exec(globalPos);
}

}  // namespace paste

CPasteGuard::CPasteGuard(QWidget* root, paste::Source source)
    : QObject(root), m_source(std::move(source)) {}

void CPasteGuard::Install(QWidget* root, paste::Source source) {
    // Root deletes the guard as its child, and Qt drops the filters of a deleted object, so
    // nothing has to be uninstalled.
    auto* guard = new CPasteGuard(root, std::move(source));
    // A spin box has the focus and the menu of its line edit, which takes the mouse itself.
    for (QAbstractSpinBox* spin : root->findChildren<QAbstractSpinBox*>())
        spin->installEventFilter(guard);
    for (QLineEdit* edit : root->findChildren<QLineEdit*>()) edit->installEventFilter(guard);
}

void CPasteGuard::Paste(QLineEdit* edit, QClipboard::Mode mode) {
    paste::Into(edit, mode, paste::ByteBudget(edit->maxLength()), m_source);
}

bool CPasteGuard::eventFilter(QObject* watched, QEvent* event) {
    auto* spin = qobject_cast<QAbstractSpinBox*>(watched);
    auto* edit = spin ? spin->findChild<QLineEdit*>() : qobject_cast<QLineEdit*>(watched);
    if (!edit) return false;
    // An event of a spin box's inner line edit finds its box here, so that the menu gets the step
    // entries.
    if (!spin) spin = qobject_cast<QAbstractSpinBox*>(edit->parentWidget());
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonRelease: {
            const std::optional<QClipboard::Mode> mode = paste::GestureMode(*event);
            // The spin box's own button releases are not the field's.
            if (!mode || (event->type() == QEvent::MouseButtonRelease && watched != edit))
                return false;
            // A middle press has put the caret where the text goes.
            if (*mode == QClipboard::Selection) edit->deselect();
            Paste(edit, *mode);
            // The event ends here; passed on, it would make Qt paste a second time by itself.
            return true;
        }
        case QEvent::ContextMenu:
            paste::ExecMenu(
                edit, static_cast<QContextMenuEvent*>(event)->globalPos(),
                [this, guarded = QPointer<QLineEdit>(edit)] {
                    if (guarded) Paste(guarded, QClipboard::Clipboard);
                },
                spin);
            return true;
        default:
            return false;
    }
}
