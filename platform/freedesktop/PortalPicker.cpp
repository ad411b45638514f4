/*
 * Runs one colour pick at a time as a D-Bus conversation with the desktop portal. Begin subscribes
 * to the request's Response signal, sends PickColor and returns; from then on the event loop
 * drives the pick, through the call's own reply and then through OnResponse. A pick ends either in
 * Finish, which calls one of the caller's handlers, or in End, which calls none. m_bActive,
 * m_requestPath and m_requests decide whether a message that arrives still belongs to the current
 * pick, so they must change together with the subscription.
 */
#include "platform/freedesktop/PortalPicker.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "platform/freedesktop/FreedesktopLog.h"

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenshot = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");

constexpr uint kResponsePicked = 0;
constexpr uint kResponseCancelled = 1;

int Component(double v) {
    // Rounds to the nearest step: 0.5 gives 127.5 and so 128, and 1.7 is clamped to 1.0 and gives
    // 255. clamp lets a NaN through, which is why PortalColour turns those away first.
    return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

// The errors that say the portal, or its picker, is not there at all.
bool MeansNoPicker(const QDBusError& error) {
    switch (error.type()) {
        case QDBusError::ServiceUnknown:
        case QDBusError::UnknownObject:
        case QDBusError::UnknownInterface:
        case QDBusError::UnknownMethod:
            return true;
        // Other errors, a timeout or a denied access for example, don't prove that the picker is
        // absent, so Begin's watcher reports them as Failed.
        default:
            return false;
    }
}

// The colour in a Response's results: "color" holds a structure of three doubles.
std::optional<QRgb> ColourOfResults(const QVariantMap& results) {
    const QVariant colour = results.value(QStringLiteral("color"));
    // QtDBus hands over a structure inside a variant still packed, as a QDBusArgument. Its type
    // and signature are checked before anything is extracted, since the extraction below relies on
    // exactly three doubles.
    if (!colour.canConvert<QDBusArgument>()) return std::nullopt;
    const auto arg = colour.value<QDBusArgument>();
    if (arg.currentType() != QDBusArgument::StructureType) return std::nullopt;
    if (arg.currentSignature() != QLatin1String("(ddd)")) return std::nullopt;
    double r = 0, g = 0, b = 0;
    arg.beginStructure();
    arg >> r >> g >> b;
    arg.endStructure();
    return PortalColour(r, g, b);
}

}  // namespace

std::optional<QRgb> PortalColour(double red, double green, double blue) {
    if (std::isnan(red) || std::isnan(green) || std::isnan(blue)) return std::nullopt;
    return qRgb(Component(red), Component(green), Component(blue));
}

// A QObject, so that the Response signal can be connected to a slot by name and the watchers can
// have it as parent. Q_OBJECT in a source file needs the moc include at the end.
struct CPortalPicker::Impl : QObject {
    Q_OBJECT

public:
    Impl() : m_bus(QDBusConnection::sessionBus()) {}

    bool PortalOnBus();
    QString ParentWindowHandle() const;
    bool Begin(InputGrabHandlers handlers);
    void End();
    void ListenTo(const QString& path);
    void StopListening();
    void Finish(std::optional<QRgb> colour, PickFailure why);

public Q_SLOTS:
    void OnResponse(const QDBusMessage& message);

public:
    QDBusConnection m_bus;
    bool m_bActive = false;
    quint64 m_requests = 0;  // tells the answers of an ended request from the current one
    QString m_requestPath;
    InputGrabHandlers m_handlers;
    // Becomes null by itself when the window is destroyed, so a pick started afterwards simply
    // names no parent.
    QPointer<QWindow> m_parent;
};

// The portals name a parent by its windowing system: "x11:" and the window's id in hex. Without
// an X11 window the picker has no parent to be placed over.
QString CPortalPicker::Impl::ParentWindowHandle() const {
    if (!m_parent || QGuiApplication::platformName() != QLatin1String("xcb")) return {};
    // The id is written in hex without a 0x prefix: window 67108871 gives "x11:4000007".
    return QStringLiteral("x11:") + QString::number(m_parent->winId(), 16);
}

bool CPortalPicker::Impl::PortalOnBus() {
    if (!m_bus.isConnected()) {
        qCInfo(lcPortal).noquote() << "no session bus:" << m_bus.lastError().name();
        return false;
    }
    QDBusConnectionInterface* bus = m_bus.interface();
    if (!bus) return false;
    // Both are answered by the bus itself; a portal that is only activatable starts with the
    // call.
    const QDBusReply<bool> owned = bus->isServiceRegistered(kPortalService);
    // An invalid reply counts as a no, and the list of activatable names is still tried.
    if (owned.isValid() && owned.value()) return true;
    const QDBusReply<QStringList> activatable = bus->activatableServiceNames();
    if (activatable.isValid() && activatable.value().contains(kPortalService)) return true;
    qCInfo(lcPortal).noquote() << kPortalService << "is neither on the session bus nor activatable";
    return false;
}

bool CPortalPicker::Impl::Begin(InputGrabHandlers handlers) {
    // A pick that is still running is closed first, without a call to its handlers. This happens
    // even when the portal then turns out to be missing and false is returned.
    End();
    if (!PortalOnBus()) return false;
    // The number makes each token differ from those of earlier picks in this process, so their
    // request paths differ as well.
    const quint64 request = ++m_requests;
    const QString token = QStringLiteral("tintpost%1").arg(request);
    // The portal names the request after our unique name and the token; listening there before
    // the call means no answer can come before we hear it.
    QString sender = m_bus.baseService().mid(1);
    // A unique name of ":1.42" has lost its colon and becomes "1_42" here; with the token
    // "tintpost3" the path ends in "/request/1_42/tintpost3".
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    ListenTo(QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token));

    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kScreenshot,
                                                       QStringLiteral("PickColor"));
    call << ParentWindowHandle() << QVariantMap{{QStringLiteral("handle_token"), token}};
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, request](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                // Both tests are needed: the flag catches a reply that comes after the pick ended,
                // the number one that comes after a newer pick has begun.
                if (!m_bActive || request != m_requests) return;
                const QDBusPendingReply<QDBusObjectPath> reply = *w;
                // A failed call leaves no request that could send a Response, so the pick has to
                // be finished here or it would stay active.
                if (reply.isError()) {
                    qCWarning(lcPortal).noquote() << "PickColor failed:" << reply.error().name();
                    Finish(std::nullopt, MeansNoPicker(reply.error()) ? PickFailure::NoPicker
                                                                      : PickFailure::Failed);
                    return;
                }
                // Older portals choose the path themselves.
                const QString path = reply.value().path();
                if (path != m_requestPath) ListenTo(path);
            });
    // Set after the call has been sent, which is early enough: the reply and the signal are
    // delivered by the event loop, so neither can be handled before this function returns.
    m_handlers = std::move(handlers);
    m_bActive = true;
    return true;
}

void CPortalPicker::Impl::ListenTo(const QString& path) {
    // Drops the previous path first, so one subscription at most exists and m_requestPath names
    // it.
    StopListening();
    m_requestPath = path;
    m_bus.connect(kPortalService, path, kRequest, QStringLiteral("Response"), this,
                  SLOT(OnResponse(QDBusMessage)));
}

void CPortalPicker::Impl::StopListening() {
    // An empty path means that nothing is subscribed, which makes a repeated call harmless.
    if (m_requestPath.isEmpty()) return;
    m_bus.disconnect(kPortalService, m_requestPath, kRequest, QStringLiteral("Response"), this,
                     SLOT(OnResponse(QDBusMessage)));
    m_requestPath.clear();
}

void CPortalPicker::Impl::End() {
    // Does nothing when idle, so Begin and the destructor can call it without asking first.
    if (!m_bActive) return;
    // The desktop's picker goes away too; no answer to this is awaited.
    if (!m_requestPath.isEmpty()) {
        m_bus.call(QDBusMessage::createMethodCall(kPortalService, m_requestPath, kRequest,
                                                  QStringLiteral("Close")),
                   QDBus::NoBlock);
    }
    // Comes after Close, which still needs the path that this clears.
    StopListening();
    m_bActive = false;
    m_handlers = {};
}

void CPortalPicker::Impl::Finish(std::optional<QRgb> colour, PickFailure why) {
    // The handlers may start the next pick; the grab has ended before they run.
    const InputGrabHandlers handlers = std::move(m_handlers);
    StopListening();
    m_bActive = false;
    // Moving from an object doesn't promise to leave it empty, so the handlers are cleared
    // explicitly. The local copy stays valid even if a handler starts a new pick and fills
    // m_handlers again.
    m_handlers = {};
    // The reason is used only when there is no colour.
    if (colour) {
        if (handlers.onColourPicked) handlers.onColourPicked(*colour);
    } else if (handlers.onAbandoned) {
        handlers.onAbandoned(why);
    }
}

void CPortalPicker::Impl::OnResponse(const QDBusMessage& message) {
    // A signal already queued when its pick ended can still arrive; its path then differs from the
    // current one, or no pick is active.
    if (!m_bActive || message.path() != m_requestPath) return;
    const QList<QVariant> args = message.arguments();
    // Checked before any argument is indexed. A malformed answer ends the pick, since a request
    // gives no second Response to wait for.
    if (args.size() < 2 || !args[0].canConvert<uint>()) {
        qCWarning(lcPortal).noquote()
            << "a Response of signature" << message.signature() << "instead of (ua{sv})";
        Finish(std::nullopt, PickFailure::Failed);
        return;
    }
    const uint response = args[0].toUInt();
    if (response == kResponseCancelled) {
        Finish(std::nullopt, PickFailure::Cancelled);
        return;
    }
    std::optional<QRgb> colour;
    // The map arrives packed like the colour within it, and qdbus_cast unpacks this outer layer;
    // ColourOfResults deals with the inner one.
    if (response == kResponsePicked && args[1].canConvert<QDBusArgument>())
        colour = ColourOfResults(qdbus_cast<QVariantMap>(args[1]));
    if (response != kResponsePicked)
        qCWarning(lcPortal) << "the pick ended with response" << response;
    else if (!colour)
        qCWarning(lcPortal) << "the pick's results hold no colour of signature (ddd)";
    // Serves both outcomes: with a colour the reason is ignored, while response 2, or response 0
    // without a usable colour, ends as Failed.
    Finish(colour, PickFailure::Failed);
}

CPortalPicker::CPortalPicker() : d(std::make_unique<Impl>()) {}

CPortalPicker::~CPortalPicker() {
    // Closes the desktop's picker along with this object. The destructor is defined here because
    // unique_ptr needs the complete Impl to delete it.
    d->End();
}

bool CPortalPicker::Begin(InputGrabHandlers handlers) {
    return d->Begin(std::move(handlers));
}

void CPortalPicker::End() {
    d->End();
}

void CPortalPicker::SetParentWindow(QWindow* window) {
    // Read when a pick begins, so a change during a pick takes effect with the next one.
    d->m_parent = window;
}

bool CPortalPicker::IsActive() const {
    return d->m_bActive;
}

#include "PortalPicker.moc"
