// A StatusNotifierItem watcher and host of the tests' own, on the session bus the test started.
// Each run does one thing:
//   SniHost watch              owns org.kde.StatusNotifierWatcher and says a host is there, so
//                              that programs on this bus offer their tray icon as an item; keeps
//                              the list of items, dropping those whose owner leaves; runs until
//                              it is stopped
//   SniHost items              the registered items, one "SERVICE/PATH" a line
//   SniHost tooltip ITEM       the ToolTip's title, then its description
//   SniHost icon ITEM          one line "W H OPAQUE" for each IconPixmap picture, where OPAQUE
//                              counts its pixels with alpha 255
//   SniHost menu ITEM          what a host does before it draws the menu (AboutToShow on the
//                              top level), then the whole com.canonical.dbusmenu layout, one item
//                              a line, indented by depth: "---" for a separator, else the label,
//                              " [TYPE=STATE]" for an item with a toggle, " >" for a submenu,
//                              " (disabled)" and " (hidden)"
//   SniHost click ITEM LABEL   as a host does that draws the menu it read before, when the user
//                              chooses the item labelled LABEL in it: the layout first, then as
//                              the menus open AboutToShow and "opened" for each on the way to the
//                              item, then the "clicked" event for the item as it was read
//   SniHost activate ITEM [TOKEN]
//                              Activate(0, 0), a host's left click; with TOKEN, handed over
//                              by ProvideXdgActivationToken first, as KDE's host does
//   SniHost context ITEM       ContextMenu(-1, -1), a host's right click where the item draws
//                              its own menu
//   SniHost hosted             exits 0 when the watcher says a host is registered
// ITEM is an entry of `items`. A verb prints its answer and exits 0, or exits 1 with a message.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDateTime>
#include <QStringList>
#include <cstdio>
#include <optional>

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kItem = QStringLiteral("org.kde.StatusNotifierItem");
const QString kMenu = QStringLiteral("com.canonical.dbusmenu");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

int Fail(const QString& why) {
    std::fprintf(stderr, "SniHost: %s\n", why.toUtf8().constData());
    return 1;
}

void Print(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
}

}  // namespace

class Watcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ Items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ HostRegistered)
    Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)
public:
    explicit Watcher(const QDBusConnection& bus)
        : m_owners(QString(), bus, QDBusServiceWatcher::WatchForUnregistration) {
        connect(&m_owners, &QDBusServiceWatcher::serviceUnregistered, this, &Watcher::Gone);
    }
    QStringList Items() const { return m_items; }
    bool HostRegistered() const { return true; }
    int ProtocolVersion() const { return 0; }

public Q_SLOTS:
    // An item names its bus name, or only its object path on the caller's connection.
    void RegisterStatusNotifierItem(const QString& serviceOrPath) {
        const bool isPath = serviceOrPath.startsWith(QLatin1Char('/'));
        const QString service = isPath ? message().service() : serviceOrPath;
        const QString entry =
            service + (isPath ? serviceOrPath : QStringLiteral("/StatusNotifierItem"));
        if (m_items.contains(entry)) return;
        m_items.append(entry);
        m_owners.addWatchedService(service);
        Print(QStringLiteral("registered ") + entry);
        std::fflush(stdout);
        Q_EMIT StatusNotifierItemRegistered(entry);
    }
    void RegisterStatusNotifierHost(const QString&) { Q_EMIT StatusNotifierHostRegistered(); }

Q_SIGNALS:
    // The names are those of the watcher's interface; moc's definitions name them _t1.
    // NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
    void StatusNotifierItemRegistered(const QString& item);
    void StatusNotifierItemUnregistered(const QString& item);
    // NOLINTEND(readability-inconsistent-declaration-parameter-name)
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

private:
    void Gone(const QString& service) {
        m_owners.removeWatchedService(service);
        for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
            if (!m_items[i].startsWith(service + QLatin1Char('/'))) continue;
            const QString entry = m_items.takeAt(i);
            Print(QStringLiteral("unregistered ") + entry);
            std::fflush(stdout);
            Q_EMIT StatusNotifierItemUnregistered(entry);
        }
    }

    QStringList m_items;
    QDBusServiceWatcher m_owners;
};

namespace {

struct ItemAddress {
    QString service;
    QString path;
};

std::optional<ItemAddress> ParseItem(const QString& entry) {
    const qsizetype slash = entry.indexOf(QLatin1Char('/'));
    if (slash <= 0) return std::nullopt;
    return ItemAddress{entry.left(slash), entry.mid(slash)};
}

// A method call that must answer; the reply, or an error message.
std::optional<QDBusMessage> Call(const QString& service, const QString& path,
                                 const QString& interface, const QString& method,
                                 const QVariantList& args, QString& error) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(args);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        error = method + QStringLiteral(": ") + reply.errorMessage();
        return std::nullopt;
    }
    return reply;
}

std::optional<QVariant> Property(const ItemAddress& at, const QString& interface,
                                 const QString& name, QString& error) {
    const auto reply =
        Call(at.service, at.path, kProperties, QStringLiteral("Get"), {interface, name}, error);
    if (!reply || reply->arguments().isEmpty()) return std::nullopt;
    return reply->arguments().first().value<QDBusVariant>().variant();
}

struct Pixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;  // big-endian ARGB32
};

// a(iiay), as in IconPixmap and the ToolTip's picture.
std::vector<Pixmap> ReadPixmaps(const QDBusArgument& arg) {
    std::vector<Pixmap> pixmaps;
    arg.beginArray();
    while (!arg.atEnd()) {
        Pixmap p;
        arg.beginStructure();
        arg >> p.width >> p.height >> p.argb;
        arg.endStructure();
        pixmaps.push_back(p);
    }
    arg.endArray();
    return pixmaps;
}

int ToolTip(const ItemAddress& at) {
    QString error;
    const auto value = Property(at, kItem, QStringLiteral("ToolTip"), error);
    if (!value) return Fail(error);
    // (sa(iiay)ss): icon name, pictures, title, description.
    const auto arg = value->value<QDBusArgument>();
    QString iconName, title, description;
    arg.beginStructure();
    arg >> iconName;
    ReadPixmaps(arg);
    arg >> title >> description;
    arg.endStructure();
    Print(title);
    Print(description);
    return 0;
}

int Icon(const ItemAddress& at) {
    QString error;
    const auto value = Property(at, kItem, QStringLiteral("IconPixmap"), error);
    if (!value) return Fail(error);
    for (const Pixmap& p : ReadPixmaps(value->value<QDBusArgument>())) {
        if (p.argb.size() != qsizetype{4} * p.width * p.height)
            return Fail(QStringLiteral("a %1x%2 picture of %3 bytes")
                            .arg(p.width)
                            .arg(p.height)
                            .arg(p.argb.size()));
        int opaque = 0;
        for (qsizetype i = 0; i < p.argb.size(); i += 4)
            opaque += static_cast<unsigned char>(p.argb[i]) == 255;
        Print(QStringLiteral("%1 %2 %3").arg(p.width).arg(p.height).arg(opaque));
    }
    return 0;
}

struct MenuNode {
    int id = 0;
    QVariantMap props;
    std::vector<MenuNode> children;
};

// (ia{sv}av), the children being variants that hold the same structure.
MenuNode ReadNode(const QDBusArgument& arg) {
    MenuNode node;
    arg.beginStructure();
    arg >> node.id >> node.props;
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        node.children.push_back(ReadNode(child.variant().value<QDBusArgument>()));
    }
    arg.endArray();
    arg.endStructure();
    return node;
}

std::optional<QString> MenuPath(const ItemAddress& at, QString& error) {
    const auto value = Property(at, kItem, QStringLiteral("Menu"), error);
    if (!value) return std::nullopt;
    return value->value<QDBusObjectPath>().path();
}

bool AboutToShow(const ItemAddress& menu, int id, QString& error) {
    return Call(menu.service, menu.path, kMenu, QStringLiteral("AboutToShow"), {id}, error)
        .has_value();
}

bool SendEvent(const ItemAddress& menu, int id, const QString& event, QString& error) {
    const QVariantList args{id, event, QVariant::fromValue(QDBusVariant(0)),
                            static_cast<uint>(QDateTime::currentSecsSinceEpoch())};
    return Call(menu.service, menu.path, kMenu, QStringLiteral("Event"), args, error).has_value();
}

std::optional<MenuNode> Layout(const ItemAddress& menu, QString& error) {
    const auto reply = Call(menu.service, menu.path, kMenu, QStringLiteral("GetLayout"),
                            {0, -1, QStringList()}, error);
    if (!reply || reply->arguments().size() < 2) return std::nullopt;
    return ReadNode(reply->arguments().at(1).value<QDBusArgument>());
}

void PrintNode(const MenuNode& node, int depth) {
    QString line(qsizetype(2) * depth, QLatin1Char(' '));
    if (node.props.value(QStringLiteral("type")).toString() == QLatin1String("separator")) {
        line += QStringLiteral("---");
    } else {
        line += node.props.value(QStringLiteral("label")).toString();
    }
    if (node.props.contains(QStringLiteral("toggle-type"))) {
        line += QStringLiteral(" [%1=%2]")
                    .arg(node.props.value(QStringLiteral("toggle-type")).toString())
                    .arg(node.props.value(QStringLiteral("toggle-state")).toInt());
    }
    if (node.props.value(QStringLiteral("children-display")).toString() == QLatin1String("submenu"))
        line += QStringLiteral(" >");
    if (!node.props.value(QStringLiteral("enabled"), true).toBool())
        line += QStringLiteral(" (disabled)");
    if (!node.props.value(QStringLiteral("visible"), true).toBool())
        line += QStringLiteral(" (hidden)");
    Print(line);
    for (const MenuNode& child : node.children) PrintNode(child, depth + 1);
}

// The ids of the menus from the root down to the item labelled label, the item's own last.
bool FindPath(const MenuNode& node, const QString& label, std::vector<int>& path) {
    path.push_back(node.id);
    if (node.props.value(QStringLiteral("label")).toString() == label) return true;
    for (const MenuNode& child : node.children)
        if (FindPath(child, label, path)) return true;
    path.pop_back();
    return false;
}

int Menu(const ItemAddress& at, const QString* clickLabel) {
    QString error;
    const auto path = MenuPath(at, error);
    if (!path) return Fail(error);
    const ItemAddress menu{at.service, *path};
    if (!clickLabel) {
        if (!AboutToShow(menu, 0, error)) return Fail(error);
        const auto root = Layout(menu, error);
        if (!root) return Fail(error);
        for (const MenuNode& child : root->children) PrintNode(child, 0);
        return 0;
    }
    const auto root = Layout(menu, error);
    if (!root) return Fail(error);
    std::vector<int> ids;
    if (!FindPath(*root, *clickLabel, ids)) return Fail(QStringLiteral("no item ") + *clickLabel);
    // The menus open one after the other, the top level first, each told before and after.
    for (std::size_t i = 0; i + 1 < ids.size(); ++i) {
        if (!AboutToShow(menu, ids[i], error)) return Fail(error);
        if (!SendEvent(menu, ids[i], QStringLiteral("opened"), error)) return Fail(error);
    }
    if (!SendEvent(menu, ids.back(), QStringLiteral("clicked"), error)) return Fail(error);
    Print(QString::number(ids.back()));
    return 0;
}

int Watch() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return Fail(QStringLiteral("no session bus"));
    static Watcher watcher(bus);
    if (!bus.registerObject(kWatcherPath, &watcher,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                QDBusConnection::ExportAllProperties))
        return Fail(QStringLiteral("cannot export the watcher"));
    if (!bus.registerService(kWatcher)) return Fail(QStringLiteral("the watcher's name is taken"));
    Print(QStringLiteral("ready"));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

int Items() {
    QString error;
    const auto value = Property({kWatcher, kWatcherPath}, kWatcher,
                                QStringLiteral("RegisteredStatusNotifierItems"), error);
    if (!value) return Fail(error);
    for (const QString& item : value->toStringList()) Print(item);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    const QString verb = args.value(0);
    if (verb == QLatin1String("watch")) return Watch();
    if (verb == QLatin1String("items")) return Items();
    if (verb == QLatin1String("hosted")) {
        QString error;
        const auto value = Property({kWatcher, kWatcherPath}, kWatcher,
                                    QStringLiteral("IsStatusNotifierHostRegistered"), error);
        if (!value) return Fail(error);
        return value->toBool() ? 0 : 1;
    }
    const auto item = ParseItem(args.value(1));
    if (!item) return Fail(QStringLiteral("usage: SniHost VERB ITEM ..."));
    if (verb == QLatin1String("tooltip")) return ToolTip(*item);
    if (verb == QLatin1String("icon")) return Icon(*item);
    if (verb == QLatin1String("menu")) return Menu(*item, nullptr);
    if (verb == QLatin1String("click") && args.size() >= 3) {
        const QString& label = args.at(2);
        return Menu(*item, &label);
    }
    if (verb == QLatin1String("activate")) {
        QString error;
        if (args.size() >= 3 &&
            !Call(item->service, item->path, kItem, QStringLiteral("ProvideXdgActivationToken"),
                  {args.at(2)}, error))
            return Fail(error);
        if (!Call(item->service, item->path, kItem, QStringLiteral("Activate"), {0, 0}, error))
            return Fail(error);
        return 0;
    }
    if (verb == QLatin1String("context")) {
        QString error;
        if (!Call(item->service, item->path, kItem, QStringLiteral("ContextMenu"), {-1, -1}, error))
            return Fail(error);
        return 0;
    }
    return Fail(QStringLiteral("unknown verb ") + verb);
}

#include "SniHost.moc"
