#include "platform/freedesktop/QtTrayIcon.h"

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusServiceWatcher>
#include <QMenu>
#include <QSystemTrayIcon>
#include <string>

#include "dialogkit/Menu.h"
#include "platform/x11/Xcb.h"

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

}  // namespace

// XEmbed hosts own the selection _NET_SYSTEM_TRAY_S<screen>; XFixes tells of every change of its
// owner, so a host that comes or goes is seen without polling.
struct CQtTrayIcon::XEmbedWatch : QAbstractNativeEventFilter {
    explicit XEmbedWatch(std::function<void(bool)> onChange) : m_onChange(std::move(onChange)) {
        m_connection = QtXcbConnection();
        if (!m_connection) return;
        const xcb_query_extension_reply_t* ext =
            xcb_get_extension_data(m_connection, &xcb_xfixes_id);
        if (!ext || !ext->present) return;
        m_eventBase = ext->first_event;
        // XFixes serves a client only once it has told its version; the answer is not needed.
        XcbTake(xcb_xfixes_query_version_reply(
            m_connection, xcb_xfixes_query_version(m_connection, 5, 0), nullptr));
        m_selection =
            XcbInternAtom(m_connection, "_NET_SYSTEM_TRAY_S" + std::to_string(QtXcbScreenNumber()));
        if (!m_selection) return;
        xcb_xfixes_select_selection_input(
            m_connection, QtXcbRoot(), m_selection,
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        xcb_flush(m_connection);
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_bInstalled = true;
    }
    ~XEmbedWatch() override {
        if (!m_bInstalled) return;
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
        xcb_xfixes_select_selection_input(m_connection, QtXcbRoot(), m_selection, 0);
        xcb_flush(m_connection);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (XcbEventType(*event) != m_eventBase + XCB_XFIXES_SELECTION_NOTIFY) return false;
        const auto* notify = static_cast<const xcb_xfixes_selection_notify_event_t*>(message);
        if (notify->selection != m_selection) return false;
        // Qt watches the same selection to dock again; it must see the event too.
        m_onChange(notify->owner != XCB_NONE);
        return false;
    }

    std::function<void(bool)> m_onChange;
    xcb_connection_t* m_connection = nullptr;
    xcb_atom_t m_selection = XCB_NONE;
    uint8_t m_eventBase = 0;
    bool m_bInstalled = false;
};

CQtTrayIcon::CQtTrayIcon() = default;

CQtTrayIcon::~CQtTrayIcon() {
    Remove();
}

void CQtTrayIcon::SetHandlers(TrayIconHandlers handlers) {
    m_handlers = std::move(handlers);
}

void CQtTrayIcon::ChooseProtocol() {
    if (m_bChosen) return;
    m_bChosen = true;
    m_bStatusNotifier = WatcherHasHost();
    if (m_bStatusNotifier) {
        auto* watch = new QDBusServiceWatcher(
            kWatcherService, QDBusConnection::sessionBus(),
            QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration,
            this);
        connect(watch, &QDBusServiceWatcher::serviceRegistered, this,
                [this] { OnAvailability(true); });
        connect(watch, &QDBusServiceWatcher::serviceUnregistered, this,
                [this] { OnAvailability(false); });
        m_busWatch = watch;
    } else {
        m_xembedWatch = std::make_unique<XEmbedWatch>([this](bool a) { OnAvailability(a); });
    }
}

void CQtTrayIcon::OnAvailability(bool available) {
    if (m_handlers.onAvailabilityChanged) m_handlers.onAvailabilityChanged(available);
}

bool CQtTrayIcon::IsAvailable() {
    ChooseProtocol();
    return m_bStatusNotifier ? WatcherHasHost() : QSystemTrayIcon::isSystemTrayAvailable();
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
