#include "platform/freedesktop/QtTrayIcon.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusServiceWatcher>
#include <QMenu>
#include <QSystemTrayIcon>

#include "dialogkit/Menu.h"

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

// Qt's own test: a watcher on the session bus that has a host registered.
bool WatcherHasHost() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(kWatcherService)) return false;
    QDBusInterface watcher(kWatcherService, QStringLiteral("/StatusNotifierWatcher"),
                           kWatcherService, bus);
    return watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool();
}

// StatusNotifierItem hosts register with the watcher on the session bus; the watcher's own
// coming and going is what tells of them.
class CStatusNotifierHostWatch : public ITrayHostWatch {
public:
    void Start(std::function<void(bool present)> onChange) override {
        m_watcher =
            std::make_unique<QDBusServiceWatcher>(kWatcherService, QDBusConnection::sessionBus(),
                                                  QDBusServiceWatcher::WatchForRegistration |
                                                      QDBusServiceWatcher::WatchForUnregistration);
        QObject::connect(m_watcher.get(), &QDBusServiceWatcher::serviceRegistered,
                         [onChange] { onChange(true); });
        QObject::connect(m_watcher.get(), &QDBusServiceWatcher::serviceUnregistered,
                         [onChange] { onChange(false); });
    }
    bool HostPresent() override { return WatcherHasHost(); }

private:
    std::unique_ptr<QDBusServiceWatcher> m_watcher;
};

}  // namespace

CQtTrayIcon::CQtTrayIcon(std::unique_ptr<ITrayHostWatch> xembedHosts)
    : m_statusNotifierHosts(std::make_unique<CStatusNotifierHostWatch>()),
      m_xembedHosts(std::move(xembedHosts)) {}

CQtTrayIcon::~CQtTrayIcon() {
    Remove();
}

void CQtTrayIcon::SetHandlers(TrayIconHandlers handlers) {
    m_handlers = std::move(handlers);
}

void CQtTrayIcon::ChooseProtocol() {
    if (m_bChosen) return;
    m_bChosen = true;
    m_bStatusNotifier = m_statusNotifierHosts->HostPresent();
    ITrayHostWatch* hosts = m_bStatusNotifier ? m_statusNotifierHosts.get() : m_xembedHosts.get();
    if (hosts) hosts->Start([this](bool present) { OnAvailability(present); });
}

void CQtTrayIcon::OnAvailability(bool available) {
    if (m_handlers.onAvailabilityChanged) m_handlers.onAvailabilityChanged(available);
}

bool CQtTrayIcon::IsAvailable() {
    ChooseProtocol();
    if (m_bStatusNotifier) return m_statusNotifierHosts->HostPresent();
    // Qt's own test, not the watch's: Qt chooses its protocol at its first tray question, which
    // must be this one, and its icon docks in the host that Qt itself has found.
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool CQtTrayIcon::Create(const QString& tooltip, const QIcon& icon) {
    if (!IsAvailable()) return false;
    m_icon = std::make_unique<QSystemTrayIcon>(icon);
    m_icon->setToolTip(tooltip);
    connect(m_icon.get(), &QSystemTrayIcon::activated, this,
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
                        // A StatusNotifierItem host's Activate reaches Qt's icon as a trigger.
                        m_handlers.onActivated(m_bStatusNotifier ? TrayActivation::Activate
                                                                 : TrayActivation::Trigger);
                        break;
                    default:
                        break;
                }
            });
    m_icon->show();
    return m_icon->isVisible();
}

bool CQtTrayIcon::IsShown() const {
    return m_icon && m_icon->isVisible();
}

void CQtTrayIcon::Show() {
    if (m_icon) m_icon->show();
}

void CQtTrayIcon::Remove() {
    m_icon.reset();
}

void CQtTrayIcon::SetMenu(CMenu* menu) {
    // An XEmbed icon would pop Qt's own copy of the menu on a right click; there the menu is
    // popped by PopupMenu instead, after it has been brought up to date.
    if (!m_icon || !m_bStatusNotifier) return;
    QMenu* handle = menu ? menu->Handle() : nullptr;
    m_icon->setContextMenu(handle);
    if (!handle) return;
    connect(handle, &QMenu::aboutToShow, this, [this] {
        if (m_handlers.onMenuAboutToShow) m_handlers.onMenuAboutToShow();
    });
    // The host's choice triggers the item itself. A submenu reports its own items only, and the
    // same submenu may be popped by the program elsewhere, where its popper dispatches the choice.
    const auto report = [this](QAction* a) {
        const int id = CMenu::CommandId(a);
        if (id != 0 && !CMenu::IsTracking() && m_handlers.onMenuCommand)
            m_handlers.onMenuCommand(id);
    };
    connect(handle, &QMenu::triggered, this, report);
    for (QAction* a : handle->actions()) {
        if (a->menu()) connect(a->menu(), &QMenu::triggered, this, report);
    }
}

int CQtTrayIcon::PopupMenu(CMenu& menu, QPoint at) {
    // No owner: the chosen id is handed back, not posted.
    return menu.TrackPopupMenu(CMenu::TPM_RETURNCMD, at, nullptr);
}
