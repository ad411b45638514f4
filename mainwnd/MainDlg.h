// The main window: eight slot rows, the editor of the current slot, the command buttons and the
// status area. It carries out the commands of its buttons and menus and of the tray's menu
// (CCommandTarget) and answers its floating picker window (IPickerOwner). Its work is split by
// concern over several files: layout and command routing (MainDlg.cpp), slot editing
// (MainDlgEditing.cpp), window states and menus (MainDlgStates.cpp), the options sheet
// (MainDlgSettings.cpp), the tray icon and hiding (MainDlgTray.cpp) and start-up
// (MainDlgStartup.cpp).
#pragma once

#include <QDialog>
#include <QIcon>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "colour/ClipboardExchange.h"
#include "colour/SlotTable.h"
#include "controls/FrameClock.h"
#include "dialogkit/CommandTarget.h"
#include "dialogkit/DialogEnterKey.h"
#include "dialogkit/DialogTemplate.h"
#include "dialogkit/Menu.h"
#include "dialogkit/ModalFocus.h"
#include "mainwnd/AppServices.h"
#include "picker/PickerOwner.h"
#include "res/Resource.h"
#include "shell/SystemTray.h"

class QLabel;
class CFlatButton;
class CDblClkFlatButton;
class CFlatToggleButton;
class CStateBitmapButton;
class CHexEdit;
class CSpinButtonCtrl;
class CStatusLabel;
class CPickerDlg;

class CMainDlg : public QDialog, public CCommandTarget, public IPickerOwner {
    Q_OBJECT
public:
    explicit CMainDlg(const SAppServices& services, QWidget* parent = nullptr);
    ~CMainDlg() override;

    // Shows the window and runs until it ends (Exit, Escape or the close box). Hiding the window
    // does not end the run.
    int DoModal();

    // For tests: the slot table and the editor as they stand.
    const colour::CSlotTable& Slots() const { return m_slots; }
    CMenu& CopyMenu() { return m_menuCopy; }
    int MenuChecked() const { return m_nMenuChecked; }
    bool Shown() const { return m_bShown; }
    // The startup id or activation token of the request (a second start) that the next
    // 显示主屏 answers; the window takes the focus with it.
    void SetActivationToken(std::string token) { m_activationToken = std::move(token); }
    CPickerDlg* FloatWnd() const { return m_pFloatWnd.get(); }
    CSystemTray& Tray() { return m_tray; }
    // Whether the slots' labels, colour buttons and names still wait for their next refresh.
    bool ViewsPending() const { return m_frameClock.Pending(); }
    CMenu& TrayMenu() { return m_menuTray; }

    // Starts picking as the floating window's pick button does, whether or not that window is
    // shown; nothing changes while a pick runs.
    void StartPick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // Names the window's first place, before it is made.
    void PlaceFirst();
    void hideEvent(QHideEvent* e) override;
    void changeEvent(QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    class Accessible;
    // Layout (MainDlg.cpp)
    std::map<int, std::function<QWidget*()>> ControlMembers();
    void CreateControls();
    QWidget* CreateControl(const ControlTemplate& c,
                           const std::map<int, std::function<QWidget*()>>& members);
    void SeatSpinButtons();
    void OnCommand(int id) override;
    void SetStatusText(const std::string& text);
    void BuildCopyMenu();

    // Slot editing (MainDlgEditing.cpp)
    void SetUpSelectButtons();
    void SetSpinRanges();
    void SetEditLimits();
    void RefreshSlotLabel(int n);
    // Brings the slots' views up to date with what RefreshSlotLabel and RepaintColorButtons
    // asked for; the frame clock runs it.
    void RefreshViews();
    // Slot n's label, tray item, colour button and name as asked; true if any of them changed.
    bool ShowSlot(int n);
    // The editor's fields are written at once, but painted with the refresh that follows.
    void HoldFieldPaints();
    // After quiet, paints the first slot a value taken in changed before the editor is filled,
    // where filling it leaves that slot as it is.
    void PaintFirstChangedSlot();
    void ShowCurrentSlot();
    void RepaintColorButtons(bool all);
    void MarkSelectedSlot(int n);
    void OnSelectSlot(int n);
    void OnCopySlot(int n);
    // The menu of a right click on a colour button: the slot's colour in each copy form.
    void OnCopyAsMenu(int n, QPoint at, bool fromKeyboard = false);
    void OnComponentChanged();
    void OnHexChanged();
    void OnDrawClipboard(std::string_view text);
    void OnPickedColor(colour::PackedColor packed) override;
    // A pick that could not start, said by the text of that id.
    void OnPickRefused(int textId) override;
    void ShowInsertion(const colour::InsertResult& r);

    // Window states, menus and what the floating window and the toggles report
    // (MainDlgStates.cpp)
    void OnOK();
    void OnExit();
    void OnShowMain();
    void OnToggleMain() override;
    void OnEditSlotColor();
    void OnToggleClicked(int id) override;
    void OnShowCopyMenu(QPoint at, bool fromKeyboard) override;

    // The options sheet (MainDlgSettings.cpp)
    void OnSettings();

    // The tray icon and hiding (MainDlgTray.cpp)
    // A minimised window goes into the tray.
    void OnSize(Qt::WindowState type);
    void HideToTray();
    // Hides the window into the tray; false, and nothing done, where there is no tray.
    bool MoveIntoTray();
    void OnPickerMenu();
    void SetPickerMenuItem();
    void OnTrayAvailability(bool available);

    // Start-up (MainDlgStartup.cpp)
    void OnInitDialog();
    void SetupTooltips();
    void NameControls();
    void SyncFloatingWindow();

    // Keeping the slots from one run to the next (MainDlgKeep.cpp)
    bool RestoreKeptSlots();
    void StartKeepingSlots(bool keep);
    void OnSlotsChanged();
    void SaveKeptSlots();
    void OnKeepSlotsOption(bool keep);

    // The About box and the window menu (MainDlgAbout.cpp)
    void SetUpSystemMenu();
    void OnAbout();
    void OnSysCommand(int id);

    SAppServices m_services;
    CModalFocus m_modalFocus;  // for every box the program opens while the window lives
    CDialogEnterKey m_enterKey{this};
    colour::CSlotTable m_slots;
    colour::CClipboardExchange m_exchange;
    std::string m_lastHex;
    bool m_writingComponents = false;  // ShowCurrentSlot runs the fields' handler itself

    std::array<CFlatToggleButton*, colour::kSlotCount> m_btnLock{};
    std::array<QLabel*, colour::kSlotCount> m_lblSlot{};
    // The text each slot's label, tray item and colour button's name show; none before the first.
    std::array<std::optional<QString>, colour::kSlotCount> m_shownSlot{};
    // What the next refresh brings them to: each slot's text and colour as last asked for.
    std::array<QString, colour::kSlotCount> m_slotText{};
    std::array<std::optional<colour::PackedColor>, colour::kSlotCount> m_slotColour{};
    bool m_fieldPaintsHeld = false;
    bool m_firstSlotPainted = false;  // the refresh due at once has had its first slot painted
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
    CStatusLabel* m_lblStatus = nullptr;

    QIcon m_hIcon;
    bool m_bShown = false;
    std::optional<QPoint> m_hiddenAt;  // the frame's place when the window was last hidden
    std::string m_activationToken;     // what the next 显示主屏 brings the window up with
    std::unique_ptr<CPickerDlg> m_pFloatWnd;
    CSystemTray m_tray;
    CMenu m_menuTray;  // the tray menu, popup 0 of menu 137
    CMenu m_menuCopy;
    CMenu m_menuSystem;
    int m_nMenuChecked = 1;
    // The server time of the last Escape release this window saw, 0 for none.
    unsigned long m_escapeReleaseTime = 0;
    // Keeping the slots: whether it is on, whether the state file read at start was sound (a
    // broken one is not written over until the slots change), whether they have changed, and
    // whether a save is on its way.
    bool m_keepSlots = false;
    bool m_keptFileSound = false;
    bool m_slotsChanged = false;
    bool m_savePending = false;
    // Last, so that it goes first, before the tray and the controls its refresh writes.
    CFrameClock m_frameClock{this, [this] { RefreshViews(); }};
};
