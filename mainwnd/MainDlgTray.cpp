// Hiding the main window to the notification area, the tray menu as the main window edits it,
// and the tray's picker item. Without a tray (a bare window manager, or a desktop that shows no
// tray icons) hiding minimises the window instead, so that the window manager's task list still
// reaches it.
#include <QWindowStateChangeEvent>

#include "controls/FlatToggleButton.h"
#include "dialogkit/WindowState.h"
#include "mainwnd/MainDlg.h"
#include "platform/WindowHints.h"
#include "res/Menus.h"
#include "res/Pictures.h"
#include "res/Strings.h"

namespace {
// Positions in the tray menu once it is edited.
constexpr int kCopyPosition = CSystemTray::kCopyMenuPosition;
constexpr int kPickerPosition = 4;
}  // namespace

void CMainDlg::OnSize(Qt::WindowState type) {
    if (type == Qt::WindowMinimized) HideToTray();
}

void CMainDlg::HideToTray() {
    if (!MoveIntoTray()) IconifyWindow(this);
}

// A minimise that reaches the window from outside (the window manager's button or shortcut, a
// click in the task list) hides it into a tray where there is one, as the Hide button does;
// without a tray it stays minimised. The window system's word of a minimise we asked for
// ourselves may come after the window was given back already: only a window still minimised
// once the news has been taken in goes.
void CMainDlg::changeEvent(QEvent* e) {
    if (e->type() == QEvent::WindowStateChange && e->spontaneous() && isMinimized() &&
        !(static_cast<QWindowStateChangeEvent*>(e)->oldState() & Qt::WindowMinimized)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isVisible() && isMinimized()) MoveIntoTray();
            },
            Qt::QueuedConnection);
    }
    QDialog::changeEvent(e);
}

bool CMainDlg::MoveIntoTray() {
    // Told from the first tray question on, icon or not: a tray that comes later takes in a
    // window minimised for want of one.
    m_tray.SetAvailabilityHandler([this](bool available) { OnTrayAvailability(available); });
    m_tray.SetActivationHandler([this](const std::string& token) {
        m_services.windowHints.Activate(windowHandle(), token);
    });
    // The copy items show the slots as they are, not as the last frame showed them.
    m_tray.SetBeforeMenuHandler([this] { m_frameClock.Flush(); });
    // The icon and its menu are made once. Where there is no tray nothing is made, and a later
    // hide tries again: a tray that has appeared since is used.
    if (!m_tray.HasWindow()) m_tray.SetSingleClickToolTip(res::LoadString(IDS_TIP_TRAY_ITEM));
    if (!m_tray.HasWindow() &&
        m_tray.Create(nullptr, WM_TRAY_NOTIFY, res::LoadString(IDS_TIP_TRAY), res::TrayIcon(),
                      IDI_TRAY_ICON_ID) &&
        res::LoadMenu(IDR_TRAY_MENU, m_menuTray)) {
        m_menuTray.InsertMenu(kCopyPosition, CMenu::MF_POPUP, 0, res::LoadString(IDS_MENU_COPY),
                              &m_menuCopy);
        SetPickerMenuItem();
        m_tray.AttachMenu(m_menuTray);
    }
    if (!m_tray.IsInTray()) return false;
    hide();
    return true;
}

// The stored picker item is replaced by one that shows the toggle's latched state, an item that
// carries a tick from the first hide on; only the first hide and the item's own command write it.
void CMainDlg::SetPickerMenuItem() {
    m_menuTray.ModifyMenu(kPickerPosition, CMenu::MF_STRING, ID_PICKER_MENU,
                          res::LoadString(IDS_MENU_PICKER));
    m_menuTray.CheckMenuItem(kPickerPosition,
                             m_btnPicker->IsLatched() ? CMenu::MF_CHECKED : CMenu::MF_UNCHECKED);
}

void CMainDlg::OnPickerMenu() {
    m_btnPicker->SetLatched(m_btnPicker->IsLatched() ? 0 : 1);
    SetPickerMenuItem();
    OnToggleClicked(IDC_PICKER_TOGGLE);
}

// A window hidden in a tray that goes away (its panel ended) would be out of reach until a
// tray comes back: it is minimised instead. The icon returns by itself with the next tray. A
// window minimised for want of a tray (hidden, or started hidden, before the panel was there)
// goes into a tray that comes, as it would have gone with the tray there: the icon shows and
// the window leaves the task list. One the user has given back stays where it is.
void CMainDlg::OnTrayAvailability(bool available) {
    if (!available && !isVisible()) {
        IconifyWindow(this);
    } else if (available && isVisible() && isMinimized()) {
        HideToTray();
    }
}
