#include "platform/freedesktop/StatusNotifierItem.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QMenu>
#include <QtEndian>

#include "platform/ActivationToken.h"
#include "platform/freedesktop/DBusMenuExporter.h"
#include "platform/freedesktop/FreedesktopLog.h"

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kMenuPath = QStringLiteral("/MenuBar");
constexpr QDBusConnection::RegisterOptions kExported = QDBusConnection::ExportAllSlots |
                                                       QDBusConnection::ExportAllSignals |
                                                       QDBusConnection::ExportAllProperties;

// Every size the icon has a picture for: hosts pick the one nearest to what they draw.
SniPixmapList Pixmaps(const QIcon& icon) {
    SniPixmapList pixmaps;
    for (const QSize size : icon.availableSizes()) {
        const QImage image =
            icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32).scaled(size);
        SniPixmap p{image.width(), image.height(), {}};
        p.argb.resize(qsizetype{4} * image.width() * image.height());
        auto* out = reinterpret_cast<quint32*>(p.argb.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) *out++ = qToBigEndian(line[x]);
        }
        pixmaps.append(p);
    }
    return pixmaps;
}

}  // namespace

CStatusNotifierItem::CStatusNotifierItem(QString tooltip, const QIcon& icon, Handlers handlers)
    : m_tooltip(std::move(tooltip)), m_pixmaps(Pixmaps(icon)), m_handlers(std::move(handlers)) {
    RegisterStatusNotifierTypes();
}

CStatusNotifierItem::~CStatusNotifierItem() {
    Unregister();
}

bool CStatusNotifierItem::Register() {
    if (m_registered) return true;
    // A connection of its own for each item made: the watcher and the hosts know the item by the
    // connection's unique name, and drop it when the connection closes, however the item ends.
    // (GNOME's AppIndicator extension fails on an item known by a well-known name of its own.)
    static int s_count = 0;
    m_connection = QStringLiteral("tintpost-tray-%1").arg(++s_count);
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connection);
    if (!bus.isConnected()) {
        QDBusConnection::disconnectFromBus(m_connection);
        return false;
    }
    if (!bus.registerObject(kItemPath, this, kExported)) {
        qCWarning(lcTray) << "cannot export the tray item";
        QDBusConnection::disconnectFromBus(m_connection);
        return false;
    }
    if (m_menu && !bus.registerObject(kMenuPath, m_menu.get(), kExported))
        qCWarning(lcTray) << "cannot export the tray menu";
    m_service = bus.baseService();
    m_registered = true;
    RegisterWithWatcher();
    return true;
}

void CStatusNotifierItem::RegisterWithWatcher() {
    if (!m_registered) return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kWatcherService, kWatcherPath, kWatcherService,
                                       QStringLiteral("RegisterStatusNotifierItem"));
    call.setArguments({m_service});
    // Never waited for: a watcher that does not answer must not hold the window.
    QDBusConnection(m_connection).asyncCall(call);
}

void CStatusNotifierItem::Unregister() {
    if (!m_registered) return;
    QDBusConnection bus(m_connection);
    bus.unregisterObject(kMenuPath);
    bus.unregisterObject(kItemPath);
    // The unique name goes with the connection: watchers and hosts drop the item.
    QDBusConnection::disconnectFromBus(m_connection);
    m_registered = false;
}

void CStatusNotifierItem::SetMenu(QMenu* menu) {
    QDBusConnection bus(m_connection);
    if (m_menu && m_registered) bus.unregisterObject(kMenuPath);
    m_menu.reset();
    if (!menu) return;
    CDBusMenuExporter::Handlers h;
    h.onAboutToShow = [this] {
        if (m_handlers.onMenuAboutToShow) m_handlers.onMenuAboutToShow();
    };
    h.onChosen = [this](QAction* a) {
        if (m_handlers.onMenuChosen) m_handlers.onMenuChosen(a);
    };
    m_menu = std::make_unique<CDBusMenuExporter>(menu, std::move(h));
    if (m_registered && !bus.registerObject(kMenuPath, m_menu.get(), kExported))
        qCWarning(lcTray) << "cannot export the tray menu";
}

QString CStatusNotifierItem::Id() const {
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("tintpost") : name;
}

QString CStatusNotifierItem::Title() const {
    return QGuiApplication::applicationDisplayName();
}

SniToolTip CStatusNotifierItem::ToolTip() const {
    return {{}, {}, m_tooltip, {}};
}

QDBusObjectPath CStatusNotifierItem::Menu() const {
    // The path hosts take for "no menu here".
    return QDBusObjectPath(m_menu ? kMenuPath : QStringLiteral("/NO_DBUSMENU"));
}

void CStatusNotifierItem::ContextMenu(int x, int y) {
    (void)x, (void)y;
    // A host that does not draw the menu asks for it: it pops up where the pointer is, once this
    // call has been answered, since the menu runs until the user closes it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_handlers.onActivated) m_handlers.onActivated(TrayActivation::Context);
        },
        Qt::QueuedConnection);
}

void CStatusNotifierItem::Activate(int x, int y) {
    (void)x, (void)y;
    if (m_handlers.onActivated) m_handlers.onActivated(TrayActivation::Activate);
}

void CStatusNotifierItem::SecondaryActivate(int x, int y) {
    (void)x, (void)y;
}

void CStatusNotifierItem::Scroll(int delta, const QString& orientation) {
    (void)delta, (void)orientation;
}

void CStatusNotifierItem::ProvideXdgActivationToken(const QString& token) {
    // It goes into a window property and a startup notification message: only a token of the
    // shape compositors hand out is kept.
    std::string bytes = token.toStdString();
    m_activationToken = IsActivationToken(bytes) ? std::move(bytes) : std::string();
}
