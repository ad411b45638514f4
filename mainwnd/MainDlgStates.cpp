// Window states, the copy menu, the colour dialog and what the other windows report.
#include <QHideEvent>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "controls/DblClkFlatButton.h"
#include "controls/FlatToggleButton.h"
#include "controls/HexEdit.h"
#include "controls/Paste.h"
#include "dialogkit/ColorDialog.h"
#include "dialogkit/WindowState.h"
#include "mainwnd/MainDlg.h"
#include "picker/PickerDlg.h"
#include "platform/ClipboardService.h"
#include "platform/Notifications.h"
#include "platform/PackedColor.h"
#include "platform/QtString.h"
#include "platform/WindowHints.h"
#include "res/Strings.h"

void CMainDlg::OnOK() {
    HideToTray();
}

void CMainDlg::OnExit() {
    accept();
}

// Every show of the window comes here before the window is mapped, whoever shows it (the tray,
// the menus, the floating window): a window shown as not minimised is mapped in the normal
// state, even after the window manager gave back one that we had minimised. A window shown
// again goes where it was hidden: a window manager places a window mapped afresh as it places a
// new one (openbox centres it) unless the window names its place. The window system's own shows
// and hides, as it minimises and restores the window, leave the place to it.
void CMainDlg::showEvent(QShowEvent* e) {
    if (!e->spontaneous()) {
        if (m_hiddenAt) move(*m_hiddenAt);
        if (!isMinimized()) m_services.windowHints.MapNormal(windowHandle());
    }
    QDialog::showEvent(e);
}

// In the middle of the screen's free area, the frame's top-left corner on it: a window taller or
// wider than the area shows its title bar and its left edge.
//
// Named before the window exists, this is the frame's place for good: Qt then asks the window
// manager to place the frame (north-west gravity). Qt's own placing of a dialog names the
// client's place (static gravity), clamped to the screen by a guess at the frame that falls short
// under a scale factor, and the title bar went off the top of the screen.
void CMainDlg::PlaceFirst() {
    if (testAttribute(Qt::WA_WState_Created)) return;
    const QScreen* on = screen();
    if (!on) return;
    const QRect area = on->availableGeometry();
    const QPoint centred = area.center() - QPoint(width() / 2, height() / 2);
    move(std::max(centred.x(), area.left()), std::max(centred.y(), area.top()));
}

void CMainDlg::hideEvent(QHideEvent* e) {
    if (!e->spontaneous()) m_hiddenAt = pos();
    QDialog::hideEvent(e);
}

// Brought up at the user's request from outside the program (a second start, the tray's menu),
// the window asks for the focus with what the request came with: a window manager that guards
// the focus would otherwise only mark it as wanting attention.
void CMainDlg::OnShowMain() {
    m_bShown = true;
    RestoreWindow(this);
    std::string token = std::exchange(m_activationToken, {});
    if (token.empty()) token = m_tray.TakeActivationToken();
    m_services.windowHints.Activate(windowHandle(), token);
}

void CMainDlg::OnToggleMain() {
    if (m_bShown) {
        hide();
    } else {
        RestoreWindow(this);
    }
    m_bShown = !m_bShown;
}

void CMainDlg::OnEditSlotColor() {
    // Its fields would read the clipboard through Qt, waiting on an owner that does not answer.
    const std::optional<QColor> answer = ChooseColor(
        ToQColor(m_slots.Current().packed),
        [this](QWidget& dlg) { CPasteGuard::Install(&dlg, m_services.clipboard.PasteSource()); });
    if (!answer) return;

    const QColor chosen = *answer;
    const colour::Components parts{chosen.red(), chosen.green(), chosen.blue()};
    m_slots.SetCurrentColor(parts);
    RepaintColorButtons(false);

    m_editRed->SetText(QString::number(parts.r));
    m_editGreen->SetText(QString::number(parts.g));
    m_editBlue->SetText(QString::number(parts.b));
    const std::string composed =
        colour::ComposeColorText(m_editRed->text().toStdString(), m_editGreen->text().toStdString(),
                                 m_editBlue->text().toStdString());
    m_editHex->SetText(ToQString(composed));
}

void CMainDlg::OnToggleClicked(int id) {
    if (id >= LockId(1) && id <= LockId(colour::kSlotCount)) {
        SetStatusText(m_slots.ToggleLock(id - LockId(1) + 1));
        OnSlotsChanged();
    } else if (id == IDC_PICK) {
        if (m_pFloatWnd) m_pFloatWnd->OnPickSwitch();
    } else if (id == IDC_PICKER_TOGGLE) {
        SyncFloatingWindow();
    }
}

void CMainDlg::StartPick() {
    if (m_pFloatWnd) m_pFloatWnd->StartPick();
}

void CMainDlg::OnShowCopyMenu(QPoint at, bool fromKeyboard) {
    const int cur = m_slots.CurrentSlot();
    const int prev = m_nMenuChecked;
    const auto slotText = [this](int n) { return ToQString(m_slots.At(n).text); };
    if (cur != prev) m_nMenuChecked = cur;
    // Intake, picks and edits change the slots under the menu: every item gets its slot's text
    // afresh, and only the current slot's item keeps the check mark.
    for (int n = 1; n <= colour::kSlotCount; ++n) {
        m_menuCopy.ModifyMenu(n - 1, n == cur ? CMenu::MF_CHECKED : CMenu::MF_STRING, ColorId(n),
                              slotText(n));
    }
    m_menuCopy.InsertMenu(0, CMenu::MF_STRING, ID_SHOW_MAIN, res::LoadString(IDS_MENU_SHOW_MAIN));
    m_menuCopy.InsertMenu(1, CMenu::MF_STRING, IDC_PALETTE, res::LoadString(IDS_MENU_PALETTE));
    m_menuCopy.InsertMenu(2, CMenu::MF_SEPARATOR);
    m_menuCopy.TrackPopupMenu(fromKeyboard ? static_cast<unsigned>(CMenu::TPM_FROMKEYBOARD) : 0u,
                              at, this);
    for (int i = 0; i < 3; ++i) m_menuCopy.DeleteMenu(0);
}

// The status line keeps the reason, for when the window is shown again; hidden in the tray or
// minimised, the window is not where the user looks, so the desktop says it too.
void CMainDlg::OnPickRefused(int textId) {
    const QString text = res::LoadString(textId);
    SetStatusText(text.toStdString());
    if (!isVisible() || isMinimized()) m_services.notifications.Notify(text, {});
}
