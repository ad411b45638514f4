#include "controls/HexEdit.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QValidator>
#include <algorithm>

#include "colour/ColorText.h"
#include "controls/HexEditAccessible.h"
#include "controls/SpinButtonCtrl.h"
#include "dialogkit/AccessibleBatch.h"
#include "dialogkit/AccessibleFactory.h"

// Qt's maximum length also cuts texts set by the program, so the limit is kept here instead: a
// user's insertion is shortened to the room that is left, as the platform's edit control does
// with a paste, and a write by the program passes untouched.
class CHexEdit::LimitValidator : public QValidator {
public:
    explicit LimitValidator(CHexEdit* edit) : QValidator(edit), m_edit(edit) {}

    State validate(QString& input, int& pos) const override {
        const int limit = m_edit->m_limit;
        if (limit <= 0 || m_edit->m_programWrites > 0 || input.size() <= limit) {
            return Acceptable;
        }
        const QString& before = m_edit->m_committed;
        qsizetype head = 0;
        const qsizetype common = std::min(input.size(), before.size());
        while (head < common && input[head] == before[head]) ++head;
        qsizetype tail = 0;
        while (tail < common - head &&
               input[input.size() - 1 - tail] == before[before.size() - 1 - tail]) {
            ++tail;
        }
        const qsizetype inserted = input.size() - head - tail;
        const qsizetype room = std::max<qsizetype>(0, limit - (input.size() - inserted));
        if (inserted <= room) return Acceptable;  // shrinking a text the program made too long
        input.remove(head + room, inserted - room);
        pos = static_cast<int>(head + room);
        // Nothing of the insertion fits: refuse it, so that no change is reported.
        return input == before ? Invalid : Acceptable;
    }

private:
    CHexEdit* m_edit;
};

CHexEdit::CHexEdit(QWidget* parent) : QLineEdit(parent) {
    InstallAccessibleFactory<CHexEdit, Accessible>();
    setValidator(new LimitValidator(this));
    connect(this, &QLineEdit::textChanged, this, &CHexEdit::OnTextChanged);
}

CHexEdit::~CHexEdit() = default;

void CHexEdit::SetText(const QString& text) {
    // The handlers that run inside write other fields: a screen reader hears where they end.
    const CAccessibleBatch batch;
    ++m_programWrites;
    setText(text);
    --m_programWrites;
    // Qt stays silent when the text is unchanged, but the fields' handlers must run after
    // every write.
    Q_EMIT EnChange();
}

void CHexEdit::SetSpin(CSpinButtonCtrl* spin) {
    m_spin = spin;
}

void CHexEdit::OnTextChanged(const QString& text) {
    m_committed = text;
    // A spin button's number is its value: a screen reader says each new one. Inside a batch
    // only the last of them goes out.
    if (m_spin && QAccessible::isActive()) {
        const double value = Accessible::Number(text);
        if (value != m_dToldValue) {
            m_dToldValue = value;
            QAccessibleValueChangeEvent e(this, value);
            QAccessible::updateAccessibility(&e);
        }
    }
    if (m_programWrites == 0) Q_EMIT EnChange();
}

bool CHexEdit::AcceptsTyped(QChar c) const {
    if (m_numberOnly) return c >= u'0' && c <= u'9';
    return c.unicode() < 128 && colour::IsColorTextChar(static_cast<char>(c.unicode()));
}

QString CHexEdit::FilterTyped(const QString& text) const {
    QString kept;
    for (QChar c : text) {
        if (AcceptsTyped(c)) kept += c;
    }
    return kept;
}

void CHexEdit::Paste(QClipboard::Mode mode) {
    const CAccessibleBatch batch;
    // The text is inserted unfiltered, as QLineEdit pastes, and the limit shortens it.
    paste::Into(this, mode, paste::ByteBudget(m_limit), m_pasteSource);
}

void CHexEdit::mouseReleaseEvent(QMouseEvent* e) {
    if (m_pasteSource && !isReadOnly() && paste::GestureMode(*e) == QClipboard::Selection) {
        deselect();  // the press has put the caret where the text goes
        Paste(QClipboard::Selection);
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

// QLineEdit's own menu reads the clipboard just to decide whether Paste is enabled, which waits
// on the clipboard's owner.
void CHexEdit::contextMenuEvent(QContextMenuEvent* e) {
    if (!m_pasteSource) {
        QLineEdit::contextMenuEvent(e);
        return;
    }
    paste::ExecMenu(this, e->globalPos(), [this] { Paste(QClipboard::Clipboard); });
    e->accept();
}

void CHexEdit::keyPressEvent(QKeyEvent* e) {
    // What the key typed, and what the handlers then write, told as one change.
    const CAccessibleBatch batch;
    const Qt::KeyboardModifiers mods = e->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    // Ctrl with a letter makes a control character; copy, paste, cut, undo and select-all
    // therefore do nothing here.
    const bool controlCharacter =
        ctrl && ((e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z) ||
                 (e->key() >= Qt::Key_BracketLeft && e->key() <= Qt::Key_Underscore));
    if (m_pasteSource && !controlCharacter && paste::GestureMode(*e) == QClipboard::Clipboard) {
        Paste(QClipboard::Clipboard);  // Shift+Insert and the like
        e->accept();
        return;
    }
    switch (e->key()) {
        // Keys that make no character keep their meaning: moving, deleting forwards, the
        // Insert shortcuts (Shift+Insert pastes unfiltered), and the dialog's own keys, which
        // the base class passes up.
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Delete:
        case Qt::Key_Insert:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            QLineEdit::keyPressEvent(e);
            return;
        case Qt::Key_Backspace:
            // Ctrl+Backspace would delete a word; it makes a control character, which is dropped.
            if (ctrl) {
                e->accept();
            } else {
                QLineEdit::keyPressEvent(e);
            }
            return;
        default:
            break;
    }
    if (controlCharacter) {
        e->accept();
        return;
    }
    const QString text = e->text();
    if (text.isEmpty()) {
        QLineEdit::keyPressEvent(e);  // modifiers alone, function keys
        return;
    }
    const QString kept = FilterTyped(text);
    if (kept == text) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    if (!kept.isEmpty()) {
        QKeyEvent narrowed(e->type(), e->key(), mods, kept, e->isAutoRepeat(),
                           static_cast<ushort>(kept.size()));
        QLineEdit::keyPressEvent(&narrowed);
    }
    e->accept();
}

void CHexEdit::inputMethodEvent(QInputMethodEvent* e) {
    const CAccessibleBatch batch;
    const QString commit = e->commitString();
    const QString kept = FilterTyped(commit);
    if (kept == commit) {
        QLineEdit::inputMethodEvent(e);
        return;
    }
    QInputMethodEvent narrowed(e->preeditString(), e->attributes());
    narrowed.setCommitString(kept, e->replacementStart(), e->replacementLength());
    QLineEdit::inputMethodEvent(&narrowed);
}
