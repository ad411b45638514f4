/*
 * Builds one D-Bus call from the fields set at construction and the caller's text, sends it and
 * returns; the answer comes back through the Qt event loop to a lambda. The id in m_lastId is what
 * links calls: each one carries the id of the latest answer that has arrived, 0 before the first.
 */
#include "platform/freedesktop/DesktopNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include "platform/freedesktop/FreedesktopLog.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

}  // namespace

CDesktopNotifications::CDesktopNotifications(QString appName, std::function<QString()> appIcon,
                                             QString desktopEntry, QDBusConnection bus)
    : m_appName(std::move(appName)),
      m_appIcon(std::move(appIcon)),
      m_desktopEntry(std::move(desktopEntry)),
      m_bus(std::move(bus)) {}

void CDesktopNotifications::Notify(const QString& summary, const QString& body) {
    if (!m_bus.isConnected()) {
        qCWarning(lcNotifications) << "no session bus: nothing shown";
        return;
    }
    // The C++ types of the arguments make up the call's signature, susssasa{sv}i, so m_lastId has
    // to stay a uint and the timeout an int.
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    QVariantMap hints;
    if (!m_desktopEntry.isEmpty()) hints.insert(QStringLiteral("desktop-entry"), m_desktopEntry);
    // -1: the server's own time for how long it shows.
    call << m_appName << m_lastId << (m_appIcon ? m_appIcon() : QString()) << summary << body
         << QStringList() << hints << -1;
    // Being a child of this object, the watcher is deleted with it, so an answer that is still due
    // can't run the lambda on a destroyed object.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<uint> reply = *w;
        // An error leaves m_lastId alone, so the next call still names the last notification that
        // got an id.
        if (reply.isError())
            qCWarning(lcNotifications) << "Notify failed:" << reply.error().name();
        else
            m_lastId = reply.value();
        w->deleteLater();
    });
}
