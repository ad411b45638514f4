// The tray icon as a StatusNotifierItem of our own: a connection to the session bus, the item
// at /StatusNotifierItem on it with its pictures and tooltip, its menu at /MenuBar, and a word
// to the watcher, which hands the item to the hosts. Qt's own item cannot serve here: Qt decides
// once per process, at its first tray question, whether its icons are items or XEmbed windows, and
// a host of the other kind that comes later could never be used. The item leaves the bus with this
// object.
#pragma once

#include <QDBusObjectPath>
#include <QIcon>
#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/TrayIcon.h"
#include "platform/freedesktop/StatusNotifierTypes.h"

class CDBusMenuExporter;
class QAction;
class QMenu;

class CStatusNotifierItem : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ Category)
    Q_PROPERTY(QString Id READ Id)
    Q_PROPERTY(QString Title READ Title)
    Q_PROPERTY(QString Status READ Status)
    Q_PROPERTY(int WindowId READ WindowId)
    Q_PROPERTY(QString IconThemePath READ NoName)
    Q_PROPERTY(QString IconName READ NoName)
    Q_PROPERTY(SniPixmapList IconPixmap READ IconPixmap)
    Q_PROPERTY(QString OverlayIconName READ NoName)
    Q_PROPERTY(SniPixmapList OverlayIconPixmap READ NoPixmaps)
    Q_PROPERTY(QString AttentionIconName READ NoName)
    Q_PROPERTY(SniPixmapList AttentionIconPixmap READ NoPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ NoName)
    Q_PROPERTY(SniToolTip ToolTip READ ToolTip)
    Q_PROPERTY(bool ItemIsMenu READ ItemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ Menu)
public:
    struct Handlers {
        std::function<void(TrayActivation)> onActivated;
        std::function<void()> onMenuAboutToShow;
        std::function<void(QAction*)> onMenuChosen;
    };

    CStatusNotifierItem(QString tooltip, const QIcon& icon, Handlers handlers);
    ~CStatusNotifierItem() override;
    CStatusNotifierItem(const CStatusNotifierItem&) = delete;
    CStatusNotifierItem& operator=(const CStatusNotifierItem&) = delete;

    // Puts the item and its menu on a connection of their own to the session bus and tells the
    // watcher; false when the bus refuses them.
    bool Register();
    bool IsRegistered() const { return m_registered; }
    // Tells the watcher of the item again, as a watcher that has just come needs.
    void RegisterWithWatcher();
    // The menu the host draws; null for none. It must outlive this object or be replaced first.
    void SetMenu(QMenu* menu);
    // The bus name the item is known by: its connection's unique name.
    const QString& ServiceName() const { return m_service; }
    // The activation token a host handed over for the activation that follows (KDE's does before
    // every Activate and every menu), once; empty when none came since the last call.
    std::string TakeActivationToken() { return std::exchange(m_activationToken, {}); }

    QString Category() const { return QStringLiteral("ApplicationStatus"); }
    QString Id() const;
    QString Title() const;
    QString Status() const { return QStringLiteral("Active"); }
    int WindowId() const { return 0; }
    QString NoName() const { return {}; }
    SniPixmapList IconPixmap() const { return m_pixmaps; }
    SniPixmapList NoPixmaps() const { return {}; }
    SniToolTip ToolTip() const;
    bool ItemIsMenu() const { return false; }
    QDBusObjectPath Menu() const;

public Q_SLOTS:
    void ContextMenu(int x, int y);
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void Scroll(int delta, const QString& orientation);
    void ProvideXdgActivationToken(const QString& token);

Q_SIGNALS:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

private:
    void Unregister();

    QString m_tooltip;
    SniPixmapList m_pixmaps;
    Handlers m_handlers;
    QString m_connection;  // the name Qt knows the item's own connection by
    QString m_service;
    bool m_registered = false;
    std::unique_ptr<CDBusMenuExporter> m_menu;
    std::string m_activationToken;
};
