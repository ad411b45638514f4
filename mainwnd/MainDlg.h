// The main window: eight slot rows, the editor of the current slot, the command buttons and the
// status area. Its work is split by concern over several files: layout and message routing
// (MainDlg.cpp), slot editing (MainDlgEditing.cpp), window states and menus (MainDlgStates.cpp)
// and start-up (MainDlgStartup.cpp).
#pragma once

#include <QDialog>
#include <QIcon>
#include <array>
#include <memory>
#include <string>

#include "colour/ClipboardExchange.h"
#include "colour/SlotTable.h"
#include "platform/Menu.h"
#include "platform/Messages.h"
#include "platform/QtClipboard.h"

class QLabel;
class CFlatButton;
class CDblClkFlatButton;
class CFlatToggleButton;
class CStateBitmapButton;
class CHexEdit;
class CSpinButtonCtrl;
class CPickerDlg;

// Command and control identifiers of the main window.
enum : int {
    IDOK = 1,
    IDC_STATUS = 1008,
    IDC_SETTINGS = 1010,
    IDC_ABOUT = 1011,
    IDC_LOCK_FIRST = 1012,    // 1012..1019
    IDC_COLOR_FIRST = 1021,   // 1021..1028, also the copy menu's commands
    IDC_SELECT_FIRST = 1030,  // 1030..1037
    IDC_RED = 1045,
    IDC_RED_SPIN = 1046,
    IDC_GREEN = 1047,
    IDC_GREEN_SPIN = 1048,
    IDC_BLUE = 1049,
    IDC_BLUE_SPIN = 1050,
    IDC_HEX = 1051,
    IDC_EXIT = 1055,
    IDC_PICK = 1055,  // the floating window's pick button reports with the same number
    IDC_PALETTE = 1056,
    IDC_PICKER_TOGGLE = 1062,
    ID_PICKER_MENU = 101,
    ID_SHOW_MAIN = 32772,
    ID_TRAY_EXIT = 32776,
};

class CMainDlg : public CMessageWindow<QDialog> {
    Q_OBJECT
public:
    explicit CMainDlg(QWidget* parent = nullptr);
    ~CMainDlg() override;

    // Shows the window and runs until it ends (Exit, Escape or the close box). Hiding the window
    // does not end the run.
    int DoModal();

    // For tests: the slot table and the editor as they stand.
    const colour::CSlotTable& Slots() const { return m_slots; }
    CMenu& CopyMenu() { return m_menuCopy; }
    int MenuChecked() const { return m_nMenuChecked; }
    bool Shown() const { return m_bShown; }
    CPickerDlg* FloatWnd() const { return m_pFloatWnd.get(); }

protected:
    LRESULT OnMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Layout (MainDlg.cpp)
    void CreateControls();
    void OnCommand(int id);
    void SetStatusText(const std::string& text);
    void BuildCopyMenu();

    // Slot editing (MainDlgEditing.cpp)
    void SetUpSelectButtons();
    void SetSpinRanges();
    void SetEditLimits();
    void RefreshSlotLabel(int n);
    void ShowCurrentSlot();
    void RepaintColorButtons(bool all);
    void MarkSelectedSlot(int n);
    void OnSelectSlot(int n);
    void OnCopySlot(int n);
    void OnComponentChanged();
    void OnHexChanged();
    void OnDrawClipboard();
    void OnPickedColor(colour::PackedColor packed);
    void ShowInsertion(const colour::InsertResult& r);

    // Window states, menus and messages (MainDlgStates.cpp)
    void OnOK();
    void OnExit();
    void OnShowMain();
    void OnToggleMain();
    void OnEditSlotColor();
    void OnToggleClicked(int id);
    void OnShowCopyMenu();

    // Start-up (MainDlgStartup.cpp)
    void OnInitDialog();
    void SetupTooltips();
    void SyncFloatingWindow();

    colour::CSlotTable m_slots;
    CQtClipboard m_clipboard;
    colour::CClipboardExchange m_exchange{m_slots, m_clipboard};
    std::string m_strLastHex;

    std::array<CFlatToggleButton*, colour::kSlotCount> m_btnLock{};
    std::array<QLabel*, colour::kSlotCount> m_lblSlot{};
    std::array<CDblClkFlatButton*, colour::kSlotCount> m_btnColor{};
    std::array<CStateBitmapButton*, colour::kSlotCount> m_btnSelect{};
    CHexEdit* m_editRed = nullptr;
    CHexEdit* m_editGreen = nullptr;
    CHexEdit* m_editBlue = nullptr;
    CHexEdit* m_editHex = nullptr;
    CSpinButtonCtrl* m_spinRed = nullptr;
    CSpinButtonCtrl* m_spinGreen = nullptr;
    CSpinButtonCtrl* m_spinBlue = nullptr;
    CDblClkFlatButton* m_btnHide = nullptr;
    CDblClkFlatButton* m_btnSettings = nullptr;
    CDblClkFlatButton* m_btnAbout = nullptr;
    CFlatButton* m_btnPalette = nullptr;
    CFlatButton* m_btnExit = nullptr;
    CFlatToggleButton* m_btnPicker = nullptr;
    QLabel* m_lblStatus = nullptr;

    QIcon m_hIcon;
    bool m_bShown = false;
    std::unique_ptr<CPickerDlg> m_pFloatWnd;
    CMenu m_menuCopy;
    int m_nMenuChecked = 1;
};
