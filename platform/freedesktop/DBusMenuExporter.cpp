/*
 * Mirrors a QMenu tree to D-Bus hosts as numbered items, and carries their clicks and
 * about-to-show calls back through the handlers. An event filter on each known menu turns edits
 * into one queued publish, which compares a fresh snapshot with the last published one and signals
 * either a new layout or the changed properties. The calls that return a layout or a group of
 * properties publish pending edits first. Id 0 stands for the root menu, and other ids are given
 * to actions when first met.
 */
#include "platform/freedesktop/DBusMenuExporter.h"

#include <QAction>
#include <QActionEvent>
#include <QActionGroup>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QLoggingCategory>
#include <QMenu>

#include "platform/freedesktop/FreedesktopLog.h"

CDBusMenuExporter::CDBusMenuExporter(QMenu* menu, Handlers handlers)
    : m_menu(menu), m_handlers(std::move(handlers)) {
    RegisterStatusNotifierTypes();
    if (m_menu) Watch(m_menu);
    // The starting state is the baseline for the first comparison, so a publish without edits
    // emits nothing.
    m_published = Take();
}

CDBusMenuExporter::~CDBusMenuExporter() {
    for (const QPointer<QMenu>& m : m_watched)
        if (m) m->removeEventFilter(this);
}

// Translates Qt's mnemonic marks into the host's, where an underscore marks the letter and a
// doubled one is literal: "Save && &Quit_now" becomes "Save & _Quit__now". A lone ampersand at the
// very end is dropped, as no letter follows it.
QString CDBusMenuExporter::HostLabel(const QString& text) {
    QString label;
    label.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('&')) {
            // "&&" is a literal ampersand; a lone one marks the next letter.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
                label += QLatin1Char('&');
                ++i;
            } else if (i + 1 < text.size()) {
                label += QLatin1Char('_');
            }
        } else if (c == QLatin1Char('_')) {
            label += QStringLiteral("__");
        } else {
            label += c;
        }
    }
    return label;
}

void CDBusMenuExporter::Watch(QMenu* menu) {
    for (const QPointer<QMenu>& m : m_watched)
        if (m == menu) return;
    // Recorded before the walk into submenus, so that a menu reached again returns at once and a
    // cycle ends.
    m_watched.append(menu);
    menu->installEventFilter(this);
    for (QAction* a : menu->actions())
        if (a->menu()) Watch(a->menu());
}

bool CDBusMenuExporter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ActionAdded:
            // The new submenu may already be filled, and its later edits reach us only through a
            // filter of its own.
            if (QMenu* sub = static_cast<QActionEvent*>(event)->action()->menu()) Watch(sub);
            Changed();
            break;
        case QEvent::ActionRemoved:
        case QEvent::ActionChanged:
            Changed();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void CDBusMenuExporter::Changed() {
    // Further edits are covered by the queued call, since the snapshot is taken when it runs.
    if (m_updatePending) return;
    m_updatePending = true;
    // The edits of one turn (a refresh writes every copy item) go out as one message.
    QMetaObject::invokeMethod(
        this, [this] { Publish(); }, Qt::QueuedConnection);
}

CDBusMenuExporter::Snapshot CDBusMenuExporter::Take() {
    Snapshot s;
    Take(0, s);
    return s;
}

void CDBusMenuExporter::Take(int id, Snapshot& into) {
    // The entry also marks the id as visited, so it must be in place before the children are
    // walked.
    into.properties.insert(id, Properties(id, {}));
    QMenu* menu = MenuOf(id);
    if (!menu) return;
    // An action may have been given its submenu after it was added; this is where such a menu gets
    // its filter.
    Watch(menu);
    QList<int> children;
    for (QAction* a : menu->actions()) children.append(IdOf(a));
    into.children.insert(id, children);
    for (const int child : children)
        // A menu that holds itself, directly or not, is walked once.
        if (!into.properties.contains(child)) Take(child, into);
}

void CDBusMenuExporter::Publish() {
    // Cleared first, as callers also publish directly. The queued call then still runs, but finds
    // nothing new unless there were further edits.
    m_updatePending = false;
    Snapshot now = Take();
    // A changed structure makes hosts read the layout again from item 0, properties included, so
    // no property update is sent beside it.
    if (now.children != m_published.children) {
        m_published = std::move(now);
        ++m_revision;
        Q_EMIT LayoutUpdated(m_revision, 0);
        return;
    }
    // Here both snapshots hold the same ids, so only properties can differ. Disabling an item adds
    // "enabled" = false, which goes into updated; enabling it again takes the key away, which goes
    // into removed and tells the host to return to the default.
    DBusMenuItemList updated;
    DBusMenuItemKeysList removed;
    for (auto it = now.properties.constBegin(); it != now.properties.constEnd(); ++it) {
        const QVariantMap before = m_published.properties.value(it.key());
        DBusMenuItem changed{it.key(), {}};
        for (auto p = it->constBegin(); p != it->constEnd(); ++p)
            if (!before.contains(p.key()) || before.value(p.key()) != p.value())
                changed.properties.insert(p.key(), p.value());
        DBusMenuItemKeys gone{it.key(), {}};
        for (auto p = before.constBegin(); p != before.constEnd(); ++p)
            if (!it->contains(p.key())) gone.names.append(p.key());
        if (!changed.properties.isEmpty()) updated.append(changed);
        if (!gone.names.isEmpty()) removed.append(gone);
    }
    m_published = std::move(now);
    if (!updated.isEmpty() || !removed.isEmpty()) Q_EMIT ItemsPropertiesUpdated(updated, removed);
}

// Gives an action the same id for as long as it lives, so a host's reference to it survives menu
// edits.
int CDBusMenuExporter::IdOf(QAction* action) {
    const auto found = m_ids.constFind(action);
    if (found != m_ids.constEnd()) return *found;
    const int id = m_nextId++;
    m_ids.insert(action, id);
    m_actions.insert(id, action);
    // By the time destroyed is emitted only the QObject part is left, so the pointer serves purely
    // as a key. Dropping it keeps a later action at the same address from inheriting this id.
    connect(action, &QObject::destroyed, this, [this, action, id] {
        m_ids.remove(action);
        m_actions.remove(id);
    });
    return id;
}

QAction* CDBusMenuExporter::ActionOf(int id) const {
    return m_actions.value(id);
}

QMenu* CDBusMenuExporter::MenuOf(int id) const {
    if (id == 0) return m_menu;
    const QAction* a = ActionOf(id);
    return a ? a->menu() : nullptr;
}

// Values equal to the protocol's defaults, such as enabled or visible being true, are left out;
// Publish relies on that to report a return to the default as a removed key. An empty names list
// means every property.
QVariantMap CDBusMenuExporter::Properties(int id, const QStringList& names) {
    QVariantMap p;
    if (id == 0) {
        p.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    } else if (const QAction* a = ActionOf(id)) {
        if (a->isSeparator()) {
            p.insert(QStringLiteral("type"), QStringLiteral("separator"));
        } else {
            p.insert(QStringLiteral("label"), HostLabel(a->text()));
        }
        if (!a->isEnabled()) p.insert(QStringLiteral("enabled"), false);
        if (!a->isVisible()) p.insert(QStringLiteral("visible"), false);
        if (a->isCheckable() && !a->isSeparator()) {
            const bool radio = a->actionGroup() && a->actionGroup()->isExclusive();
            p.insert(QStringLiteral("toggle-type"),
                     radio ? QStringLiteral("radio") : QStringLiteral("checkmark"));
            p.insert(QStringLiteral("toggle-state"), a->isChecked() ? 1 : 0);
        }
        if (a->menu()) p.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    }
    if (names.isEmpty()) return p;
    QVariantMap asked;
    for (const QString& name : names)
        if (p.contains(name)) asked.insert(name, p.value(name));
    return asked;
}

// Depth 0 gives the item without children, and 1 adds its direct children. A negative depth moves
// away from 0 and so sets no limit.
DBusMenuLayoutItem CDBusMenuExporter::Node(int id, int depth, const QStringList& names) {
    DBusMenuLayoutItem node;
    node.id = id;
    node.properties = Properties(id, names);
    QMenu* menu = MenuOf(id);
    if (!menu || depth == 0) return node;
    Watch(menu);
    for (QAction* a : menu->actions()) node.children.append(Node(IdOf(a), depth - 1, names));
    return node;
}

uint CDBusMenuExporter::GetLayout(int parentId, int recursionDepth,
                                  const QStringList& propertyNames, DBusMenuLayoutItem& layout) {
    if (parentId != 0 && !ActionOf(parentId)) {
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no item %1").arg(parentId));
        return m_revision;
    }
    // The layout given and its revision agree with what the hosts have been told.
    if (m_updatePending) Publish();
    layout = Node(parentId, recursionDepth, propertyNames);
    return m_revision;
}

DBusMenuItemList CDBusMenuExporter::GetGroupProperties(const QList<int>& ids,
                                                       const QStringList& propertyNames) {
    if (m_updatePending) Publish();
    DBusMenuItemList items;
    for (const int id : ids) {
        // Unknown ids are skipped without an error, so the answer may be shorter than the request.
        if (id != 0 && !ActionOf(id)) continue;
        items.append({id, Properties(id, propertyNames)});
    }
    return items;
}

QDBusVariant CDBusMenuExporter::GetProperty(int id, const QString& name) {
    const QVariantMap p = Properties(id, {name});
    if ((id != 0 && !ActionOf(id)) || !p.contains(name)) {
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no property %1").arg(name));
        return QDBusVariant(QVariant(0));
    }
    return QDBusVariant(p.value(name));
}

// False means only that the id is unknown. A click on a separator, a submenu or a disabled item is
// accepted without effect, since the host may still be showing an older state.
bool CDBusMenuExporter::HandleEvent(int id, const QString& eventId) {
    qCDebug(lcTray) << "menu event" << eventId << "on item" << id;
    if (id != 0 && !ActionOf(id)) return false;
    if (eventId == QLatin1String("clicked")) {
        QAction* a = ActionOf(id);
        if (a && !a->isSeparator() && !a->menu() && a->isEnabled() && m_handlers.onChosen)
            m_handlers.onChosen(a);
    }
    // "opened" and "closed" change nothing: the menu is kept current as it changes, and a host
    // that is told of a change while a menu is open may rebuild and so close it.
    return true;
}

void CDBusMenuExporter::Event(int id, const QString& eventId, const QDBusVariant& data,
                              uint timestamp) {
    (void)data, (void)timestamp;
    if (!HandleEvent(id, eventId))
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no item %1").arg(id));
}

// Unknown ids are collected rather than answered with an error, so the remaining events are still
// handled.
QList<int> CDBusMenuExporter::EventGroup(const DBusMenuEventList& events) {
    QList<int> missing;
    for (const DBusMenuEvent& e : events)
        if (!HandleEvent(e.id, e.eventId)) missing.append(e.id);
    return missing;
}

bool CDBusMenuExporter::AboutToShow(int id) {
    qCDebug(lcTray) << "menu about to show: item" << id;
    if (!MenuOf(id)) return false;
    // Publish raises the revision only for a changed structure. If the handler merely alters a
    // label, the property signal goes out and the answer is still false.
    const uint before = m_revision;
    if (m_handlers.onAboutToShow) m_handlers.onAboutToShow();
    // What that changed goes out before the answer; "true" only for a layout the host must read
    // again, since it then rebuilds the menu it is about to show.
    Publish();
    return m_revision != before;
}

QList<int> CDBusMenuExporter::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
    QList<int> updates;
    for (const int id : ids) {
        // Checked here because AboutToShow answers false both for an item without a menu and for
        // an unchanged layout; only the former belongs in idErrors.
        if (!MenuOf(id)) {
            idErrors.append(id);
        } else if (AboutToShow(id)) {
            updates.append(id);
        }
    }
    return updates;
}
