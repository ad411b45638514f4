// A QMenu offered over D-Bus as com.canonical.dbusmenu, for a tray host that draws the menu
// itself. The host reads the layout, asks before it shows a menu (AboutToShow) and reports the
// item chosen ("clicked"). Each item keeps its id for as long as it lives, so a choice from a
// menu the host drew before an edit still finds its item.
//
// What the host was last told is kept, and each edit is compared with it once per turn of the
// event loop (or at once, when a host asks): items added, removed or moved change the layout,
// which bumps its revision and sends LayoutUpdated; a changed label, tick or enabled state of an
// item that stays sends ItemsPropertiesUpdated with that item's changes alone. Hosts rebuild a
// menu on LayoutUpdated, and a rebuilt menu that is open closes (lxqt-panel, GNOME's AppIndicator
// extension), so nothing else bumps the revision: AboutToShow answers true only when the layout
// has changed, and the "opened" and "closed" events change nothing.
#pragma once

#include <QDBusContext>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>

#include "platform/freedesktop/StatusNotifierTypes.h"

class QAction;
class QMenu;

class CDBusMenuExporter : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ Version)
    Q_PROPERTY(QString TextDirection READ TextDirection)
    Q_PROPERTY(QString Status READ Status)
    Q_PROPERTY(QStringList IconThemePath READ IconThemePath)
public:
    struct Handlers {
        // A menu is about to be drawn by the host.
        std::function<void()> onAboutToShow;
        // The host's user chose this item.
        std::function<void(QAction*)> onChosen;
    };

    CDBusMenuExporter(QMenu* menu, Handlers handlers);
    ~CDBusMenuExporter() override;

    uint Version() const { return 3; }
    QString TextDirection() const { return QStringLiteral("ltr"); }
    QString Status() const { return QStringLiteral("normal"); }
    QStringList IconThemePath() const { return {}; }

    // A menu label with Qt's mnemonic marks ("&C", "&&") in the host's form ("_C", "&").
    static QString HostLabel(const QString& text);

public Q_SLOTS:
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   DBusMenuLayoutItem& layout);
    DBusMenuItemList GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames);
    QDBusVariant GetProperty(int id, const QString& name);
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
    QList<int> EventGroup(const DBusMenuEventList& events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

Q_SIGNALS:
    void LayoutUpdated(uint revision, int parent);
    void ItemsPropertiesUpdated(const DBusMenuItemList& updatedProps,
                                const DBusMenuItemKeysList& removedProps);
    void ItemActivationRequested(int id, uint timestamp);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int IdOf(QAction* action);
    // The action with that id, or null; id 0 is the root menu, which has none.
    QAction* ActionOf(int id) const;
    // The menu whose items are the children of id, or null when id has none.
    QMenu* MenuOf(int id) const;
    QVariantMap Properties(int id, const QStringList& names);
    DBusMenuLayoutItem Node(int id, int depth, const QStringList& names);
    void Watch(QMenu* menu);
    void Changed();
    bool HandleEvent(int id, const QString& eventId);

    // The menu as a host sees it: every item's properties, and each menu's items in order.
    struct Snapshot {
        QHash<int, QVariantMap> properties;
        QHash<int, QList<int>> children;
    };
    Snapshot Take();
    void Take(int id, Snapshot& into);
    // Tells the hosts what has changed since they were last told.
    void Publish();

    QPointer<QMenu> m_menu;
    Handlers m_handlers;
    QHash<const QAction*, int> m_ids;
    QHash<int, QPointer<QAction>> m_actions;
    QList<QPointer<QMenu>> m_watched;
    int m_nextId = 1;
    Snapshot m_published;
    uint m_revision = 1;
    bool m_updatePending = false;
};
