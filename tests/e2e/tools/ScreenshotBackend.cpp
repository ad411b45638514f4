// A desktop's screenshot back-end as the desktop portal's frontend talks to it
// (org.freedesktop.impl.portal.Screenshot), for the tests of picking through the portal: it
// shows nothing and answers every PickColor with what the answer file says at that moment, a
// colour "#rrggbb" or "cancel". Every call it gets is appended to the log file as a line, so a
// test can tell whether the portal was asked at all; a PickColor's is followed by a line with
// its parent window, "parent_window HANDLE".
//   ScreenshotBackend BUS-NAME ANSWER-FILE LOG-FILE
// The bus name is taken on the session bus; the process runs until killed.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QVariantMap>
#include <cstdio>

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.impl.portal.Screenshot");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr uint kVersion = 2;

class Backend : public QDBusVirtualObject {
public:
    Backend(QString answerFile, QString logFile)
        : m_answerFile(std::move(answerFile)), m_logFile(std::move(logFile)) {}

    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.freedesktop.impl.portal.Screenshot\">"
            "<method name=\"Screenshot\"><arg type=\"o\" direction=\"in\"/>"
            "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
            "<arg type=\"a{sv}\" direction=\"in\"/><arg type=\"u\" direction=\"out\"/>"
            "<arg type=\"a{sv}\" direction=\"out\"/></method>"
            "<method name=\"PickColor\"><arg type=\"o\" direction=\"in\"/>"
            "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
            "<arg type=\"a{sv}\" direction=\"in\"/><arg type=\"u\" direction=\"out\"/>"
            "<arg type=\"a{sv}\" direction=\"out\"/></method>"
            "<property name=\"version\" type=\"u\" access=\"read\"/>"
            "</interface>");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        Log(message.interface() + QLatin1Char('.') + message.member());
        if (message.interface() == kProperties) {
            QVariant value = QVariant::fromValue(QDBusVariant(kVersion));
            if (message.member() == QLatin1String("GetAll")) {
                value = QVariant::fromValue(QVariantMap{{QStringLiteral("version"), kVersion}});
            }
            connection.send(message.createReply(value));
            return true;
        }
        if (message.interface() != kInterface) return false;
        if (message.member() == QLatin1String("PickColor")) {
            const QList<QVariant> args = message.arguments();
            Log(QStringLiteral("parent_window ") + (args.size() > 2 ? args[2].toString() : ""));
            connection.send(PickColorReply(message));
        } else {
            connection.send(message.createReply({2u, QVariantMap()}));
        }
        return true;
    }

private:
    QDBusMessage PickColorReply(const QDBusMessage& message) const {
        QFile file(m_answerFile);
        const QString answer = file.open(QIODevice::ReadOnly)
                                   ? QString::fromUtf8(file.readAll()).trimmed()
                                   : QString();
        bool ok = false;
        const uint rgb = answer.mid(1).toUInt(&ok, 16);
        if (answer == QLatin1String("cancel") || !answer.startsWith(u'#') || !ok)
            return message.createReply({1u, QVariantMap()});
        QDBusArgument colour;
        colour.beginStructure();
        colour << ((rgb >> 16) & 0xFF) / 255.0 << ((rgb >> 8) & 0xFF) / 255.0
               << (rgb & 0xFF) / 255.0;
        colour.endStructure();
        return message.createReply(
            {0u, QVariantMap{{QStringLiteral("color"), QVariant::fromValue(colour)}}});
    }

    void Log(const QString& line) const {
        QFile log(m_logFile);
        if (log.open(QIODevice::Append)) log.write(line.toUtf8() + '\n');
    }

    QString m_answerFile;
    QString m_logFile;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: ScreenshotBackend BUS-NAME ANSWER-FILE LOG-FILE\n");
        return 2;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    Backend backend(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (!bus.registerVirtualObject(kPath, &backend) ||
        !bus.registerService(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "ScreenshotBackend: cannot serve on the session bus\n");
        return 1;
    }
    return QCoreApplication::exec();
}
