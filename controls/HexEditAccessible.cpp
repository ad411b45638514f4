/*
 * Answers a screen reader's queries about the edit and carries out its edits, holding no text of
 * its own: each call reads the edit's text, selection and spin pointer afresh. Whether a spin
 * button is bound decides the role, the value interface and the range, so these switch together.
 * Edits take two routes. Text changes end in replaceText, which acts like user input and obeys the
 * length limit, while setCurrentValue goes through SetText as a write by the program.
 */
#include "controls/HexEditAccessible.h"

#include <QLabel>
#include <algorithm>

#include "controls/SpinButtonCtrl.h"

CHexEdit::Accessible::Accessible(CHexEdit* edit)
    : QAccessibleWidget(edit, QAccessible::EditableText), m_edit(edit) {}

// Stops at the first character that is not a digit, so "12a4" gives 12 and "a4" gives 0. The bound
// is tested before each digit is taken, which keeps the result below 1e11, exact in a double:
// "12345678901" stops after ten digits at 1234567890. OnTextChanged announces values from this
// same function, so they agree with currentValue.
double CHexEdit::Accessible::Number(const QString& text) {
    double n = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9' || n > 1e9) break;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

// The result is a bare void*, and each base interface sits at its own address within the object,
// so the cast to the exact interface must come first. The value interface is withheld without a
// spin button, although the class always implements it.
void* CHexEdit::Accessible::interface_cast(QAccessible::InterfaceType t) {
    switch (t) {
        case QAccessible::TextInterface:
            return static_cast<QAccessibleTextInterface*>(this);
        case QAccessible::EditableTextInterface:
            return static_cast<QAccessibleEditableTextInterface*>(this);
        case QAccessible::ValueInterface:
            return m_edit->m_spin ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
        default:
            return QAccessibleWidget::interface_cast(t);
    }
}

QAccessible::Role CHexEdit::Accessible::role() const {
    return m_edit->m_spin ? QAccessible::SpinBox : QAccessible::EditableText;
}

QAccessible::State CHexEdit::Accessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = !m_edit->isReadOnly();
    s.readOnly = m_edit->isReadOnly();
    s.selectableText = true;
    s.selected = m_edit->hasSelectedText();
    return s;
}

QString CHexEdit::Accessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value) return m_edit->text();
    QString s = QAccessibleWidget::text(t);
    // A name the base class finds wins over a label. Only labels that are direct children of the
    // same parent count, and the last one whose buddy is this edit gives the name.
    if (t == QAccessible::Name && s.isEmpty() && m_edit->parentWidget()) {
        // Named by its label, as Qt names its own fields.
        for (const QLabel* l :
             m_edit->parentWidget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (l->buddy() == m_edit) s = l->text();
        }
    }
    return s;
}

void CHexEdit::Accessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !m_edit->hasSelectedText()) return;
    *startOffset = m_edit->selectionStart();
    *endOffset = m_edit->selectionEnd();
}

int CHexEdit::Accessible::selectionCount() const {
    return m_edit->hasSelectedText() ? 1 : 0;
}

void CHexEdit::Accessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void CHexEdit::Accessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0) m_edit->deselect();
}

void CHexEdit::Accessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0) return;
    // QLineEdit takes a start and a length, not an end: offsets 2 and 5 select three characters.
    m_edit->setSelection(startOffset, endOffset - startOffset);
}

int CHexEdit::Accessible::cursorPosition() const {
    return m_edit->cursorPosition();
}

void CHexEdit::Accessible::setCursorPosition(int position) {
    m_edit->setCursorPosition(position);
}

QString CHexEdit::Accessible::text(int startOffset, int endOffset) const {
    const QString all = m_edit->text();
    const int begin = std::clamp(startOffset, 0, static_cast<int>(all.size()));
    // A negative end means the end of the text. The end is clamped to no less than begin, so the
    // length is never negative: in "FF8800", offsets 2 and 4 give "88", 4 and 2 give an empty
    // string.
    const int end = endOffset < 0 ? static_cast<int>(all.size())
                                  : std::clamp(endOffset, begin, static_cast<int>(all.size()));
    return all.mid(begin, end - begin);
}

int CHexEdit::Accessible::characterCount() const {
    return static_cast<int>(m_edit->text().size());
}

QRect CHexEdit::Accessible::characterRect(int offset) const {
    // Reckoned from the text's start at the field's left, as the field scrolls none of these
    // short texts.
    const QFontMetrics fm = m_edit->fontMetrics();
    const QString all = m_edit->text();
    if (offset < 0 || offset >= all.size()) return {};
    const QRect field = m_edit->rect();
    const int x = fm.horizontalAdvance(all.left(offset));
    const QRect local(field.left() + x + 2, field.top() + (field.height() - fm.height()) / 2,
                      fm.horizontalAdvance(all[offset]), fm.height());
    return QRect(m_edit->mapToGlobal(local.topLeft()), local.size());
}

int CHexEdit::Accessible::offsetAtPoint(const QPoint& point) const {
    const QPoint local = m_edit->mapFromGlobal(point);
    if (!m_edit->rect().contains(local)) return -1;
    return m_edit->cursorPositionAt(local);
}

void CHexEdit::Accessible::scrollToSubstring(int startIndex, int endIndex) {
    Q_UNUSED(endIndex);
    // Moving the caret makes the line edit scroll to it, so a selection is lost on the way.
    m_edit->setCursorPosition(startIndex);
}

QString CHexEdit::Accessible::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = offset;
    return {};
}

void CHexEdit::Accessible::deleteText(int startOffset, int endOffset) {
    replaceText(startOffset, endOffset, QString());
}

void CHexEdit::Accessible::insertText(int offset, const QString& text) {
    replaceText(offset, offset, text);
}

void CHexEdit::Accessible::replaceText(int startOffset, int endOffset, const QString& text) {
    // Read-only stops only the user in QLineEdit, not calls such as insert, so it has to be
    // checked here.
    if (m_edit->isReadOnly()) return;
    // As typing would: through the field's handler, with its limit.
    m_edit->setSelection(startOffset, endOffset - startOffset);
    m_edit->insert(text);
}

QVariant CHexEdit::Accessible::currentValue() const {
    return Number(m_edit->text());
}

void CHexEdit::Accessible::setCurrentValue(const QVariant& value) {
    if (!m_edit->m_spin || m_edit->isReadOnly()) return;
    // The spin's bounds may run either way, and std::clamp needs them in order: with Lower 255 and
    // Upper 0, a value of 300 is written as "255".
    const int lower = std::min(m_edit->m_spin->Lower(), m_edit->m_spin->Upper());
    const int upper = std::max(m_edit->m_spin->Lower(), m_edit->m_spin->Upper());
    m_edit->SetText(QString::number(std::clamp(value.toInt(), lower, upper)));
}

QVariant CHexEdit::Accessible::maximumValue() const {
    if (!m_edit->m_spin) return {};
    return std::max(m_edit->m_spin->Lower(), m_edit->m_spin->Upper());
}

QVariant CHexEdit::Accessible::minimumValue() const {
    if (!m_edit->m_spin) return {};
    return std::min(m_edit->m_spin->Lower(), m_edit->m_spin->Upper());
}
