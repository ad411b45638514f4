// Showing the slots and editing the current one. The editor's change handlers nest: writing a
// field from the program runs that field's handler before the write returns. The chain always
// ends, because the hex handler stops at a text it has already accepted.
#include <QLabel>
#include <string>

#include "colour/CopyForms.h"
#include "controls/DblClkFlatButton.h"
#include "controls/HexEdit.h"
#include "controls/SpinButtonCtrl.h"
#include "controls/StateBitmapButton.h"
#include "dialogkit/AccessibleBatch.h"
#include "mainwnd/MainDlg.h"
#include "platform/QtString.h"
#include "res/Strings.h"

namespace {

std::string FieldText(const CHexEdit* e) {
    return e->text().toStdString();
}

}  // namespace

void CMainDlg::SetUpSelectButtons() {
    for (CStateBitmapButton* b : m_btnSelect)
        b->LoadStateBitmaps(IDB_LAMP_NORMAL, IDB_LAMP_SELECTED, IDB_LAMP_HOVER, IDB_LAMP_DISABLED);
    for (std::size_t i = 0; i < m_btnSelect.size(); ++i) {
        m_btnSelect[i]->SetDrawState(i == 0 ? CStateBitmapButton::STATE_SELECTED
                                            : CStateBitmapButton::STATE_NORMAL);
    }
}

void CMainDlg::SetSpinRanges() {
    for (CSpinButtonCtrl* s : {m_spinRed, m_spinGreen, m_spinBlue}) s->SetRange(0, 255);
}

void CMainDlg::SetEditLimits() {
    for (CHexEdit* e : {m_editRed, m_editGreen, m_editBlue}) e->SetLimitText(3);
    m_editHex->SetLimitText(7);
    ShowCurrentSlot();
}

void CMainDlg::RefreshSlotLabel(int n) {
    m_slotText[static_cast<std::size_t>(n - 1)] = ToQString(m_slots.At(n).text);
    m_frameClock.Request();
}

void CMainDlg::RefreshViews() {
    const CAccessibleBatch batch;
    // After quiet the first slot that changed (where a value copied elsewhere lands) is painted
    // and put on the screen before the rest; within a flood, everything goes in one paint.
    bool first = m_frameClock.RefreshingAfterQuiet() && !m_firstSlotPainted;
    m_firstSlotPainted = false;
    for (int n = 1; n <= colour::kSlotCount; ++n) {
        if (!ShowSlot(n) || !first) continue;
        first = false;
        // What changed of the slot (its label, its button or both) is all that waits to be
        // painted yet, and one repaint paints whatever waits, in one put: a repaint of each
        // would wait on the X server twice, for Qt makes sure it has read the shared image
        // before painting over a part it was last sent.
        m_btnColor[static_cast<std::size_t>(n - 1)]->repaint();
    }
    if (m_fieldPaintsHeld) {
        m_fieldPaintsHeld = false;
        for (CHexEdit* e : {m_editRed, m_editGreen, m_editBlue, m_editHex})
            e->setUpdatesEnabled(true);  // and with it, the field is painted afresh
    }
}

bool CMainDlg::ShowSlot(int n) {
    const auto i = static_cast<std::size_t>(n - 1);
    bool changed = false;
    const QString& text = m_slotText[i];
    // The fields' change handlers nest, and one change asks for the current slot's label a
    // score of times: each name given again would be told to a screen reader again.
    if (m_shownSlot[i] != text) {
        m_shownSlot[i] = text;
        m_tray.SetSlotText(n - 1, text);
        m_lblSlot[i]->setText(text);
        // The colour button shows its value only as a colour: a screen reader hears it in the
        // name.
        m_btnColor[i]->setAccessibleName(res::LoadString(IDS_ACC_COLOR_SLOT).arg(n).arg(text));
        changed = true;
    }
    CDblClkFlatButton* b = m_btnColor[i];
    if (const std::optional<colour::PackedColor> c = m_slotColour[i];
        c && (b->NormalBackColor() != *c || b->HotBackColor() != *c)) {
        b->SetNormalBackColor(*c, 1);
        b->SetHotBackColor(*c, 1);
        changed = true;
    }
    return changed;
}

void CMainDlg::PaintFirstChangedSlot() {
    if (!m_frameClock.DueAfterQuiet() || m_firstSlotPainted) return;
    // Filling the editor gives the current slot the text its components compose; any other
    // slot, and a current one whose text is that already, shows now what it will show then.
    const colour::Slot& current = m_slots.Current();
    const bool currentStays = current.text == colour::ComposeColorText(std::to_string(current.r),
                                                                       std::to_string(current.g),
                                                                       std::to_string(current.b));
    for (int n = 1; n <= colour::kSlotCount; ++n) {
        if (n == m_slots.CurrentSlot() && !currentStays) return;
        if (!ShowSlot(n)) continue;
        m_firstSlotPainted = true;
        m_btnColor[static_cast<std::size_t>(n - 1)]->repaint();  // see RefreshViews
        return;
    }
}

void CMainDlg::HoldFieldPaints() {
    if (m_fieldPaintsHeld) return;
    m_fieldPaintsHeld = true;
    for (CHexEdit* e : {m_editRed, m_editGreen, m_editBlue, m_editHex}) e->setUpdatesEnabled(false);
    m_frameClock.Request();
}

void CMainDlg::ShowCurrentSlot() {
    const colour::Slot& s = m_slots.Current();
    const int r = s.r, g = s.g, b = s.b;
    {
        // The three fields' handler runs once, for all three: each write's own run would set
        // the slot to a colour of two old components and one new, and show it, on the way.
        m_writingComponents = true;
        m_editRed->SetText(QString::number(r));
        m_editGreen->SetText(QString::number(g));
        m_editBlue->SetText(QString::number(b));
        m_writingComponents = false;
    }
    OnComponentChanged();
    // Read after the three writes: their handler has rewritten the slot's text by now, and
    // written that text into the hex field, whose handler then stops at it: a second write of
    // the same text would change nothing.
    const QString text = ToQString(m_slots.Current().text);
    if (m_editHex->text() != text) m_editHex->SetText(text);
}

void CMainDlg::RepaintColorButtons(bool all) {
    for (int n = 1; n <= colour::kSlotCount; ++n) {
        if (!all && n != m_slots.CurrentSlot()) continue;
        m_slotColour[static_cast<std::size_t>(n - 1)] = m_slots.At(n).packed;
    }
    m_frameClock.Request();
}

void CMainDlg::MarkSelectedSlot(int n) {
    m_tray.SetCurrentPosition(n - 1);
    for (CStateBitmapButton* b : m_btnSelect) b->SetDrawState(CStateBitmapButton::STATE_NORMAL);
    m_btnSelect[static_cast<std::size_t>(n - 1)]->SetDrawState(CStateBitmapButton::STATE_SELECTED);
    m_editHex->SetText(ToQString(m_slots.At(n).text));
    OnSlotsChanged();
}

void CMainDlg::OnSelectSlot(int n) {
    const CAccessibleBatch batch;
    m_slots.SetCurrentSlot(n);
    MarkSelectedSlot(n);
    ShowCurrentSlot();
}

void CMainDlg::OnCopySlot(int n) {
    const CAccessibleBatch batch;
    m_slots.SetCurrentSlot(n);
    // Taken before the copy: the clipboard's notice may take the value in again in its canonical
    // form, and the status must name what went onto the clipboard.
    const std::string copied = m_slots.At(n).text;
    m_exchange.CopyCurrentSlot();
    SetStatusText(colour::CopyStatusText(copied));
    MarkSelectedSlot(n);
}

void CMainDlg::OnCopyAsMenu(int n, QPoint at, bool fromKeyboard) {
    std::array<std::string, colour::kCopyForms.size()> texts;
    CMenu menu;
    menu.CreatePopupMenu();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i] = colour::SlotTextAs(m_slots.At(n), colour::kCopyForms[i]);
        // A text of digits and punctuation; no '&' to be taken for a mnemonic.
        menu.AppendMenu(CMenu::MF_STRING, static_cast<int>(i) + 1, ToQString(texts[i]));
    }
    const unsigned flags =
        CMenu::TPM_RETURNCMD | (fromKeyboard ? static_cast<unsigned>(CMenu::TPM_FROMKEYBOARD) : 0u);
    const int chosen = menu.TrackPopupMenu(flags, at, this);
    if (chosen <= 0) return;
    const auto i = static_cast<std::size_t>(chosen - 1);
    if (colour::kCopyForms[i] == colour::CopyForm::Text) {
        OnCopySlot(n);
        return;
    }
    // What the item showed, even when the intake has moved the slots while the menu was open.
    m_slots.SetCurrentSlot(n);
    m_exchange.CopyText(texts[i]);
    SetStatusText(colour::CopyStatusText(texts[i]));
    MarkSelectedSlot(n);
}

void CMainDlg::OnComponentChanged() {
    if (m_writingComponents) return;
    const std::string r = FieldText(m_editRed);
    const std::string g = FieldText(m_editGreen);
    const std::string b = FieldText(m_editBlue);
    const std::string composed = colour::ComposeColorText(r, g, b);
    m_editHex->SetText(ToQString(composed));

    m_slots.SetCurrentColor({colour::ComponentFieldValue(r), colour::ComponentFieldValue(g),
                             colour::ComponentFieldValue(b)});
    m_slots.Current().text = composed;
    RefreshSlotLabel(m_slots.CurrentSlot());
    OnSlotsChanged();
}

void CMainDlg::OnHexChanged() {
    const std::array<qsizetype, 3> caret{m_editRed->text().size(), m_editGreen->text().size(),
                                         m_editBlue->text().size()};
    const std::string text = m_editHex->text().toStdString();
    m_slots.Current().text = text;
    OnSlotsChanged();
    if (text.size() != 7 || text == m_lastHex) return;
    m_lastHex = text;
    RefreshSlotLabel(m_slots.CurrentSlot());

    const colour::Components c = colour::ParseComponents(text);
    m_slots.SetCurrentColor(c);
    RepaintColorButtons(false);

    // A text composed from the three fields as they stand (the fields' own handler wrote it)
    // would come back from them unchanged: writing them again would only run that handler, to
    // the same text, once more.
    const std::array<QString, 3> numbers{QString::number(c.r), QString::number(c.g),
                                         QString::number(c.b)};
    const bool derived = m_editRed->text() == numbers[0] && m_editGreen->text() == numbers[1] &&
                         m_editBlue->text() == numbers[2] &&
                         colour::ComposeColorText(FieldText(m_editRed), FieldText(m_editGreen),
                                                  FieldText(m_editBlue)) == text;
    if (!derived) {
        m_editRed->SetText(numbers[0]);
        m_editGreen->SetText(numbers[1]);
        m_editBlue->SetText(numbers[2]);
    }
    // Someone typing in a component field keeps the caret at the end of what they typed.
    const std::array<CHexEdit*, 3> fields{m_editRed, m_editGreen, m_editBlue};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        fields[i]->setCursorPosition(static_cast<int>(caret[i]));
    }
}

void CMainDlg::ShowInsertion(const colour::InsertResult& r) {
    if (!r.inserted) return;
    const CAccessibleBatch batch;
    HoldFieldPaints();
    OnSlotsChanged();
    for (int n = 1; n <= colour::kSlotCount; ++n) {
        if (r.assigned[static_cast<std::size_t>(n)]) RefreshSlotLabel(n);
    }
    RepaintColorButtons(true);
    // The rest, the editor's fields among them, follows with the refresh once the change's
    // handlers have returned.
    PaintFirstChangedSlot();
    ShowCurrentSlot();
}

void CMainDlg::OnDrawClipboard(std::string_view text) {
    ShowInsertion(m_exchange.OnClipboardNotice(text));
}

void CMainDlg::OnPickedColor(colour::PackedColor packed) {
    ShowInsertion(m_exchange.OnPickedColor(packed));
}
