// Desktop notifications through the notification server of the session bus
// (org.freedesktop.Notifications). The call is made without waiting for its answer, so a server
// that is slow or missing never holds the window; the answer's id is kept so that the next
// notification replaces this one rather than stacking beside it.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>

#include "platform/Notifications.h"

class CDesktopNotifications : public QObject, public INotifications {
    Q_OBJECT
public:
    // appName: the name the server shows; appIcon gives the icon's name in the icon theme (empty:
    // none), asked when a notification is sent; desktopEntry: the desktop entry's id, without
    // ".desktop", by which a server finds the program's own settings and icon.
    CDesktopNotifications(QString appName, std::function<QString()> appIcon, QString desktopEntry,
                          QDBusConnection bus = QDBusConnection::sessionBus());

    void Notify(const QString& summary, const QString& body) override;

private:
    QString m_appName;
    std::function<QString()> m_appIcon;
    QString m_desktopEntry;
    QDBusConnection m_bus;
    uint m_lastId = 0;
};
