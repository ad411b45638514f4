#include "platform/freedesktop/QtTrayIcon.h"

#include <QSystemTrayIcon>

#include "dialogkit/Menu.h"
#include "platform/freedesktop/FreedesktopLog.h"
#include "platform/freedesktop/StatusNotifierHostWatch.h"
#include "platform/freedesktop/StatusNotifierItem.h"

const char* CQtTrayIcon::ProtocolName(Protocol p) {
    switch (p) {
        case Protocol::StatusNotifier:
            return "a StatusNotifierItem";
        case Protocol::XEmbed:
            return "the XEmbed tray";
        case Protocol::None:
            break;
    }
    return "no tray";
}

CQtTrayIcon::CQtTrayIcon(std::unique_ptr<ITrayHostWatch> xembedHosts,
                         std::unique_ptr<ITrayHostWatch> statusNotifierHosts)
    : m_xembedHosts(std::move(xembedHosts)),
      m_statusNotifierHosts(statusNotifierHosts ? std::move(statusNotifierHosts)
                                                : std::make_unique<CStatusNotifierHostWatch>()) {}

CQtTrayIcon::~CQtTrayIcon() {
    Remove();
}

void CQtTrayIcon::SetHandlers(TrayIconHandlers handlers) {
    m_handlers = std::move(handlers);
}

void CQtTrayIcon::StartWatching() {
    if (m_watching) return;
    m_watching = true;
    m_statusNotifierHosts->Start([this](bool present) { OnHostsChanged(present); });
    if (m_xembedHosts) m_xembedHosts->Start([this](bool) { OnHostsChanged(false); });
}

CQtTrayIcon::Protocol CQtTrayIcon::Choose() {
    if (m_statusNotifierHosts->HostPresent()) return Protocol::StatusNotifier;
    // The watch's answer where there is one: Qt learns of a host that has gone only after it.
    if (m_xembedHosts) return m_xembedHosts->HostPresent() ? Protocol::XEmbed : Protocol::None;
    if (!QtChoosesXEmbed()) return Protocol::StatusNotifier;
    return QSystemTrayIcon::isSystemTrayAvailable() ? Protocol::XEmbed : Protocol::None;
}

bool CQtTrayIcon::QtChoosesXEmbed() {
    // Qt makes its choice at its first tray question and keeps it. The kept answer of the watch
    // may lag the bus by a moment, so the bus is asked itself right before: were an item host
    // there, Qt would make its own icons items for the rest of the run.
    if (m_qtAsked) return true;
    if (CStatusNotifierHostWatch::AskNow()) return false;
    m_qtAsked = true;
    return true;
}

void CQtTrayIcon::OnHostsChanged(bool statusNotifierHostCame) {
    const Protocol next = Choose();
    qCInfo(lcTray) << "tray hosts changed:" << (statusNotifierHostCame ? "an item host came;" : "")
                   << "now" << ProtocolName(next);
    if (m_wanted && next != Protocol::None && next != m_protocol) {
        // The icon moves to the host there is now. One whose host has gone and none other come
        // stays as it is: Qt's icon docks again by itself, and an item is told to a watcher that
        // comes back.
        DropIcon();
        MakeIcon(next);
    } else if (m_item && statusNotifierHostCame) {
        m_item->RegisterWithWatcher();
    }
    if (m_handlers.onAvailabilityChanged) m_handlers.onAvailabilityChanged(next != Protocol::None);
}

bool CQtTrayIcon::IsAvailable() {
    StartWatching();
    return Choose() != Protocol::None;
}

bool CQtTrayIcon::Create(const QString& tooltip, const QIcon& icon) {
    StartWatching();
    DropIcon();
    m_tooltip = tooltip;
    m_picture = icon;
    m_wanted = MakeIcon(Choose());
    return m_wanted;
}

bool CQtTrayIcon::MakeIcon(Protocol protocol) {
    qCInfo(lcTray) << "showing the icon through" << ProtocolName(protocol);
    switch (protocol) {
        case Protocol::StatusNotifier:
            return MakeStatusNotifierItem();
        case Protocol::XEmbed:
            return MakeXEmbedIcon();
        case Protocol::None:
            break;
    }
    return false;
}

bool CQtTrayIcon::MakeStatusNotifierItem() {
    CStatusNotifierItem::Handlers h;
    h.onActivated = [this](TrayActivation a) {
        if (m_handlers.onActivated) m_handlers.onActivated(a);
    };
    h.onMenuAboutToShow = [this] {
        if (m_handlers.onMenuAboutToShow) m_handlers.onMenuAboutToShow();
    };
    h.onMenuChosen = [this](QAction* a) {
        const int id = CMenu::CommandId(a);
        if (id != 0 && m_handlers.onMenuCommand) m_handlers.onMenuCommand(id);
    };
    // An item's host shows the window on a single click: the tooltip says so.
    m_item = std::make_unique<CStatusNotifierItem>(
        m_singleClickTooltip.isEmpty() ? m_tooltip : m_singleClickTooltip, m_picture, std::move(h));
    // The host reads the menu whenever it likes: it is offered current, and kept so.
    if (m_menu && m_handlers.onMenuAboutToShow) m_handlers.onMenuAboutToShow();
    if (m_menu) m_item->SetMenu(m_menu->Handle());
    if (!m_item->Register()) {
        m_item.reset();
        return false;
    }
    m_protocol = Protocol::StatusNotifier;
    return true;
}

bool CQtTrayIcon::MakeXEmbedIcon() {
    if (!QtChoosesXEmbed()) return false;  // an item host has just come; its word follows
    m_xembedIcon = std::make_unique<QSystemTrayIcon>(m_picture);
    m_xembedIcon->setToolTip(m_tooltip);
    connect(m_xembedIcon.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (!m_handlers.onActivated) return;
                switch (reason) {
                    case QSystemTrayIcon::Context:
                        m_handlers.onActivated(TrayActivation::Context);
                        break;
                    case QSystemTrayIcon::DoubleClick:
                        m_handlers.onActivated(TrayActivation::DoubleClick);
                        break;
                    case QSystemTrayIcon::Trigger:
                        m_handlers.onActivated(TrayActivation::Trigger);
                        break;
                    default:
                        break;
                }
            });
    m_xembedIcon->show();
    if (!m_xembedIcon->isVisible()) {
        m_xembedIcon.reset();
        return false;
    }
    m_protocol = Protocol::XEmbed;
    return true;
}

void CQtTrayIcon::DropIcon() {
    m_item.reset();
    m_xembedIcon.reset();
    m_protocol = Protocol::None;
}

bool CQtTrayIcon::IsShown() const {
    if (m_item) return m_item->IsRegistered();
    return m_xembedIcon && m_xembedIcon->isVisible();
}

void CQtTrayIcon::Show() {
    if (m_xembedIcon) m_xembedIcon->show();
    if (m_item) m_item->RegisterWithWatcher();
}

void CQtTrayIcon::Remove() {
    m_wanted = false;
    DropIcon();
}

void CQtTrayIcon::SetMenu(CMenu* menu) {
    // An XEmbed icon would pop Qt's own copy of the menu on a right click; there the menu is
    // popped by PopupMenu instead, after it has been brought up to date. An item's host draws
    // it from the copy offered on the bus.
    m_menu = menu;
    if (m_item) m_item->SetMenu(menu ? menu->Handle() : nullptr);
}

std::string CQtTrayIcon::TakeActivationToken() {
    return m_item ? m_item->TakeActivationToken() : std::string();
}

int CQtTrayIcon::PopupMenu(CMenu& menu, QPoint at) {
    // No owner: the chosen id is handed back, not posted.
    return menu.TrackPopupMenu(CMenu::TPM_RETURNCMD, at, nullptr);
}
