// A notification server of the tests' own (org.freedesktop.Notifications) on the session bus the
// test started, as `NotificationServer FILE`. It shows nothing: each Notify call becomes one line
// appended to FILE,
//   Notify APP_NAME<TAB>REPLACES_ID<TAB>APP_ICON<TAB>SUMMARY<TAB>BODY<TAB>DESKTOP_ENTRY
// where DESKTOP_ENTRY is the "desktop-entry" hint, and is answered with a new id (or the one it
// replaces). It runs until it is stopped.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>

class Server : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit Server(const QString& file) : m_file(file) {}
    bool Open() { return m_file.open(QIODevice::Append | QIODevice::Text); }

public Q_SLOTS:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& /*actions*/,
                const QVariantMap& hints, int /*expireTimeout*/) {
        const QString line = QStringLiteral("Notify %1\t%2\t%3\t%4\t%5\t%6")
                                 .arg(appName)
                                 .arg(replacesId)
                                 .arg(appIcon, summary, body,
                                      hints.value(QStringLiteral("desktop-entry")).toString());
        m_file.write(line.toUtf8() + '\n');
        m_file.flush();
        return replacesId != 0 ? replacesId : ++m_last;
    }
    void CloseNotification(uint /*id*/) {}
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
        vendor = QStringLiteral("tintpost-e2e");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("NotificationServer");
    }

private:
    QFile m_file;
    uint m_last = 0;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: NotificationServer FILE\n");
        return 1;
    }
    Server server(args.at(1));
    if (!server.Open()) {
        std::fprintf(stderr, "NotificationServer: cannot write %s\n", argv[1]);
        return 1;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        std::fprintf(stderr, "NotificationServer: %s\n",
                     bus.lastError().message().toUtf8().constData());
        return 1;
    }
    return QCoreApplication::exec();
}

#include "NotificationServer.moc"
