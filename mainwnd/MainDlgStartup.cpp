// The order of start-up matters: the defaults must be in the table before the editor is filled,
// and the copy menu takes its texts from the table as the editor left it.
#include <QLabel>
#include <QTimer>

#include "controls/DblClkFlatButton.h"
#include "controls/FlatButton.h"
#include "controls/FlatToggleButton.h"
#include "controls/HexEdit.h"
#include "mainwnd/MainDlg.h"
#include "picker/PickerDlg.h"
#include "shell/SettingsStore.h"

void CMainDlg::OnInitDialog() {
    setWindowIcon(m_hIcon);
    SetStatusText({});
    SetUpSelectButtons();
    SetSpinRanges();
    m_slots.LoadDefaultSlots();
    for (int n = 1; n <= colour::kSlotCount; ++n) RefreshSlotLabel(n);
    m_strLastHex = m_slots.At(1).text;
    SetEditLimits();
    SetupTooltips();
    m_btnPicker->SetIcons(152, 0);
    m_clipboard.RegisterViewer(colour::kLongestColorText,
                               [this](std::string_view text) { OnDrawClipboard(text); });
    for (CHexEdit* e : {m_editRed, m_editGreen, m_editBlue, m_editHex})
        e->SetPasteSource(m_clipboard.PasteSource());
    BuildCopyMenu();
    if (m_pFloatWnd) m_pFloatWnd->Create();
    if (ReadSmallWindow()) {
        m_btnPicker->SetLatched(1);
        // Shown once the main window is up: mapped later, it also lands above it on desktops
        // whose window manager does not keep it on top.
        QTimer::singleShot(0, this, &CMainDlg::SyncFloatingWindow);
    }
}

void CMainDlg::SetupTooltips() {
    m_btnPalette->SetIcons(142, 141);
    const auto tip = [](auto* button, const char* text) {
        const QString t = QString::fromUtf8(text);
        button->SetTipText(&t, true);
    };
    tip(m_btnPalette, "显示取色板");
    tip(m_btnHide, "隐藏到任务栏...");
    tip(m_btnPicker, "显示/隐藏全屏取色器");
    tip(m_btnSettings, "设置参数...");
    tip(m_btnAbout, "关于本软件...");
    tip(m_btnExit, "退出Tintpost");
    for (CDblClkFlatButton* b : m_btnColor) tip(b, "单击将16进制颜色值复制到剪贴板");
    for (int i = 0; i < colour::kSlotCount; ++i) {
        const QString t = QString::fromUtf8("锁定/解锁第%1项色值").arg(i + 1);
        m_btnLock[static_cast<std::size_t>(i)]->SetTipText(&t, true);
    }
    RepaintColorButtons(true);
}

void CMainDlg::SyncFloatingWindow() {
    if (!m_pFloatWnd) return;
    m_pFloatWnd->setVisible(m_btnPicker->IsLatched() != 0);
}
