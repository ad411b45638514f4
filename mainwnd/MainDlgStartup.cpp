// The order of start-up matters: the defaults must be in the table before the editor is filled,
// and the copy menu takes its texts from the table as the editor left it.
#include <QLabel>
#include <QTimer>

#include "controls/DblClkFlatButton.h"
#include "controls/FlatButton.h"
#include "controls/FlatToggleButton.h"
#include "controls/HexEdit.h"
#include "controls/SpinButtonCtrl.h"
#include "controls/StateBitmapButton.h"
#include "dialogkit/WindowState.h"
#include "mainwnd/MainDlg.h"
#include "picker/PickerDlg.h"
#include "platform/ClipboardService.h"
#include "platform/Settings.h"
#include "res/Strings.h"

void CMainDlg::OnInitDialog() {
    SetUpApplicationWindow(this);
    SetUpSystemMenu();
    setWindowIcon(m_hIcon);
    SetStatusText({});
    SetUpSelectButtons();
    SetSpinRanges();
    m_slots.LoadDefaultSlots();
    const bool keepSlots = RestoreKeptSlots();
    for (int n = 1; n <= colour::kSlotCount; ++n) RefreshSlotLabel(n);
    m_lastHex = m_slots.Current().text;
    SetEditLimits();
    SetupTooltips();
    NameControls();
    m_btnPicker->SetIcons(IDI_PIPETTE, 0);
    // The first paint shows the slots as they are now, not a frame later.
    m_frameClock.Flush();
    m_services.clipboard.RegisterViewer(colour::kLongestClipboardLine,
                                        [this](std::string_view text) { OnDrawClipboard(text); });
    for (CHexEdit* e : {m_editRed, m_editGreen, m_editBlue, m_editHex})
        e->SetPasteSource(m_services.clipboard.PasteSource());
    BuildCopyMenu();
    StartKeepingSlots(keepSlots);
    // The first colour button has the focus when the window first becomes active, so that
    // Space copies slot 1; lock 1 before it in the Tab chain would lock it instead.
    m_btnColor[0]->setFocus(Qt::OtherFocusReason);
    if (m_pFloatWnd) m_pFloatWnd->Create();
    // Hidden once the window is up and the event loop runs.
    if (m_services.settings.ReadStartHidden()) {
        QMetaObject::invokeMethod(
            this, [this] { OnSize(Qt::WindowMinimized); }, Qt::QueuedConnection);
    }
    if (m_services.settings.ReadSmallWindow()) {
        m_btnPicker->SetLatched(1);
        // Shown once the main window is up: mapped later, it also lands above it on desktops
        // whose window manager does not keep it on top.
        QTimer::singleShot(0, this, &CMainDlg::SyncFloatingWindow);
    }
}

void CMainDlg::SetupTooltips() {
    m_btnPalette->SetIcons(IDI_PALETTE_HOT, IDI_PALETTE_REST);
    const auto tip = [](auto* button, const QString& text) { button->SetTipText(&text, true); };
    tip(m_btnPalette, res::LoadString(IDS_TIP_PALETTE));
    tip(m_btnHide, res::LoadString(IDS_TIP_HIDE));
    tip(m_btnPicker, res::LoadString(IDS_TIP_PICKER_TOGGLE));
    tip(m_btnSettings, res::LoadString(IDS_TIP_SETTINGS));
    tip(m_btnAbout, res::LoadString(IDS_TIP_ABOUT));
    tip(m_btnExit, res::LoadString(IDS_TIP_EXIT));
    for (CDblClkFlatButton* b : m_btnColor) tip(b, res::LoadString(IDS_TIP_COPY_SLOT));
    for (int n = 1; n <= colour::kSlotCount; ++n)
        tip(m_btnLock[static_cast<std::size_t>(n - 1)], res::LoadString(IDS_TIP_LOCK_SLOT).arg(n));
    RepaintColorButtons(true);
}

// Names for a screen reader where a control shows a symbol or nothing; the others go by their
// captions, their labels and their tooltips. The colour buttons are named with their values
// whenever a slot label is refreshed.
void CMainDlg::NameControls() {
    for (int n = 1; n <= colour::kSlotCount; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        m_btnLock[i]->setAccessibleName(res::LoadString(IDS_ACC_LOCK_SLOT).arg(n));
        m_btnSelect[i]->setAccessibleName(res::LoadString(IDS_ACC_SELECT_SLOT).arg(n));
        m_btnSelect[i]->setAccessibleDescription(res::LoadString(IDS_ACC_SELECT_SLOT_DESC).arg(n));
    }
    m_btnExit->setAccessibleName(res::LoadString(IDS_ACC_EXIT));
    const std::array<std::pair<CSpinButtonCtrl*, CHexEdit*>, 3> spins{
        {{m_spinRed, m_editRed}, {m_spinGreen, m_editGreen}, {m_spinBlue, m_editBlue}}};
    for (auto [spin, edit] : spins) {
        // The field's own label: the static text the template puts before it.
        QString label;
        for (const QLabel* l : findChildren<QLabel*>()) {
            if (l->buddy() == edit) label = l->text();
        }
        spin->SetArrowNames(res::LoadString(IDS_ACC_SPIN_UP).arg(label),
                            res::LoadString(IDS_ACC_SPIN_DOWN).arg(label));
    }
}

void CMainDlg::SyncFloatingWindow() {
    if (!m_pFloatWnd) return;
    m_pFloatWnd->setVisible(m_btnPicker->IsLatched() != 0);
}
