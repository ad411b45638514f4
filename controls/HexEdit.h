// A single-line edit that lets the user type only the characters of a colour text, with a length
// limit on what the user enters and a change notice on every write by the program.
#pragma once

#include <QClipboard>
#include <QLineEdit>
#include <QPointer>

#include "controls/Paste.h"

class CSpinButtonCtrl;

class CHexEdit : public QLineEdit {
    Q_OBJECT
public:
    using PasteSource = paste::Source;

    explicit CHexEdit(QWidget* parent = nullptr);
    ~CHexEdit() override;

    // Every paste (Shift+Insert and the other paste keys, the middle button, the context menu)
    // then asks source instead of Qt's clipboard, which waits on the owner of the clipboard for
    // seconds when it does not answer. Without a source the edit pastes as QLineEdit does.
    void SetPasteSource(PasteSource source) { m_pasteSource = std::move(source); }

    // Typed characters are narrowed to decimal digits (and backspace) as well; pastes are not.
    void SetNumberOnly(bool on) { m_numberOnly = on; }
    // Binds what the user types or pastes (a paste is cut to fit); texts the program writes with
    // SetText are kept whole. 0 means no limit of our own.
    void SetLimitText(int n) { m_limit = n; }
    int LimitText() const { return m_limit; }
    // A write by the program: emits EnChange once before returning, also when the text is the
    // one already shown.
    void SetText(const QString& text);
    // The arrows that step the field's number (CSpinButtonCtrl::SetBuddy says so): with them a
    // screen reader sees one spin button whose value is the number, within their range.
    void SetSpin(CSpinButtonCtrl* spin);

Q_SIGNALS:
    void EnChange();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    class LimitValidator;
    class Accessible;

    bool AcceptsTyped(QChar c) const;
    QString FilterTyped(const QString& text) const;
    void OnTextChanged(const QString& text);
    void Paste(QClipboard::Mode mode);

    bool m_numberOnly = false;
    int m_limit = 0;
    int m_programWrites = 0;  // depth of SetText calls in progress
    PasteSource m_pasteSource;
    QString m_committed;  // the text as it stood after the last change
    QPointer<CSpinButtonCtrl> m_spin;
    double m_dToldValue = -1;  // the number a screen reader was last told of
};
