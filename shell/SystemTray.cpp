#include "shell/SystemTray.h"

#include <QCursor>
#include <QIcon>
#include <QWidget>
#include <utility>

#include "dialogkit/CommandTarget.h"
#include "dialogkit/Menu.h"
#include "dialogkit/WindowState.h"
#include "res/Resource.h"

CSystemTray::CSystemTray(ITrayIcon& icon, QWidget& mainWnd, CCommandTarget& commands)
    : m_icon(icon), m_mainWnd(mainWnd), m_commands(commands) {
    TrayIconHandlers h;
    // The icon's notices, as its callback message brings them once Create has named it.
    h.onActivated = [this](TrayActivation a) {
        if (m_callbackMessage != 0) OnIconNotify(m_id, MouseMessageOf(a));
    };
    h.onMenuAboutToShow = [this] {
        if (m_beforeMenu) m_beforeMenu();
        RefreshMenu();
    };
    h.onMenuCommand = [this](int id) { PostCommand(id); };
    h.onAvailabilityChanged = [this](bool available) {
        if (m_onAvailability) m_onAvailability(available);
    };
    m_icon.SetHandlers(std::move(h));
}

CSystemTray::~CSystemTray() {
    DeleteIcon();
    // The icon is held by reference and can outlive this object, so the handlers, which capture
    // this, must be taken back.
    m_icon.SetHandlers({});
}

unsigned CSystemTray::MouseMessageOf(TrayActivation a) {
    switch (a) {
        case TrayActivation::Context:
            return WM_RBUTTONUP;
        case TrayActivation::DoubleClick:
            return WM_LBUTTONDBLCLK;
        case TrayActivation::Activate:
            return NIN_SELECT;
        case TrayActivation::Trigger:
            break;
    }
    return WM_LBUTTONUP;
}

bool CSystemTray::Create(QWidget* parent, unsigned callbackMessage, const QString& tooltip,
                         const QIcon& icon, unsigned id) {
    (void)parent;  // the notices always come here
    if (!m_icon.IsAvailable()) {
        m_iconPresent = false;
        return false;
    }
    m_window = true;
    m_callbackMessage = callbackMessage;
    m_id = id;
    m_iconPresent = m_icon.Create(tooltip, icon);
    return m_iconPresent;
}

bool CSystemTray::IsInTray() {
    return m_iconPresent && m_icon.IsAvailable();
}

bool CSystemTray::AttachMenu(CMenu& menu) {
    m_menu = &menu;
    if (m_icon.HostDrawsMenu()) RefreshMenu();
    m_icon.SetMenu(&menu);
    return true;
}

void CSystemTray::DeleteIcon() {
    if (!m_iconPresent) return;
    m_icon.SetMenu(nullptr);
    m_icon.Remove();
    m_iconPresent = false;
}

void CSystemTray::SetSlotText(int position, const QString& text) {
    if (position < 0 || position >= kSlotCount) return;
    m_slots[static_cast<std::size_t>(position)] = text;
    if (m_icon.HostDrawsMenu()) RefreshCopyItem(position);
}

void CSystemTray::SetCurrentPosition(int position) {
    const int previous = std::exchange(m_current, position);
    if (!m_icon.HostDrawsMenu()) return;
    // Only the two items whose tick changes.
    RefreshCopyItem(previous);
    RefreshCopyItem(position);
}

// Every copy item gets its slot's text afresh, unticked, and the current one its tick; the first
// item of the tray menu is its default.
void CSystemTray::RefreshMenu() {
    if (!m_menu) return;
    for (int i = 0; i < kSlotCount; ++i) RefreshCopyItem(i);
    m_menu->SetDefaultItem(0);
}

void CSystemTray::RefreshCopyItem(int position) {
    CMenu* copy = m_menu ? m_menu->GetSubMenu(kCopyMenuPosition) : nullptr;
    if (!copy || position < 0 || position >= kSlotCount) return;
    copy->ModifyMenu(position, position == m_current ? CMenu::MF_CHECKED : CMenu::MF_STRING,
                     ColorId(position + 1), m_slots[static_cast<std::size_t>(position)]);
}

// The one way a command of the tray menu reaches the main window, whoever drew the menu.
void CSystemTray::PostCommand(int id) {
    if (id != 0) m_commands.PostCommand(id);
}

bool CSystemTray::OnIconNotify(unsigned id, unsigned mouseMessage) {
    if (id != m_id) return false;
    switch (mouseMessage & 0xFFFF) {
        case WM_RBUTTONUP: {
            if (!m_menu) return false;
            // A second request while a menu is open (two right clicks, two ContextMenu calls)
            // would run the open menu again inside its own loop, which then never ends: the
            // open menu stays as it is.
            if (CMenu::IsTracking()) return true;
            if (m_beforeMenu) m_beforeMenu();
            RefreshMenu();
            PostCommand(m_icon.PopupMenu(*m_menu, QCursor::pos()));
            return true;
        }
        case WM_LBUTTONDBLCLK:
        case NIN_SELECT:
            RestoreWindow(&m_mainWnd);
            if (m_onActivated) m_onActivated(m_icon.TakeActivationToken());
            return true;
        default:
            return true;
    }
}
