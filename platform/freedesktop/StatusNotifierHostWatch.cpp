/*
 * Tells whether a status icon host is present on the session bus. Start subscribes to the bus
 * signals and takes a first answer with a blocking call. After that a signal leads to Ask, which
 * puts the question without blocking, or, when the watcher's name loses its owner, straight to
 * Settle. Settle keeps the answer for HostPresent and passes it to the callback.
 */
#include "platform/freedesktop/StatusNotifierHostWatch.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
// A watcher that does not answer in this time has no host to offer.
constexpr int kAnswerTimeoutMs = 2000;

QDBusMessage HostQuestion() {
    QDBusMessage m = QDBusMessage::createMethodCall(
        kWatcherService, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    m.setArguments({kWatcherService, QStringLiteral("IsStatusNotifierHostRegistered")});
    return m;
}

bool HostAnswer(const QDBusMessage& reply) {
    // A timeout or a failed call comes back as an error message, so it counts as no host.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    return reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

}  // namespace

CStatusNotifierHostWatch::CStatusNotifierHostWatch() = default;
CStatusNotifierHostWatch::~CStatusNotifierHostWatch() = default;

bool CStatusNotifierHostWatch::AskNow() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(kWatcherService)) return false;
    return HostAnswer(bus.call(HostQuestion(), QDBus::Block, kAnswerTimeoutMs));
}

void CStatusNotifierHostWatch::Start(std::function<void(bool present)> onChange) {
    m_onChange = std::move(onChange);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // A second call only swaps the callback, so no signal is connected twice. Without a bus
    // m_watcher stays null, and HostPresent goes on asking each time.
    if (m_watcher || !bus.isConnected()) return;
    m_watcher = std::make_unique<QDBusServiceWatcher>(kWatcherService, bus,
                                                      QDBusServiceWatcher::WatchForOwnerChange);
    connect(m_watcher.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                // A new owner is either a first watcher or one taking over from another; both need
                // a fresh answer.
                if (!newOwner.isEmpty()) {
                    Ask();
                    return;
                }
                ++m_asking;  // an answer still on its way is the old watcher's
                Settle(false);
            });
    // The watcher may come before its first host registers, and hosts come and go under it.
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        bus.connect(kWatcherService, kWatcherPath, kWatcherService, QLatin1String(signal), this,
                    SLOT(OnHostsChanged()));
    // Asked after subscribing, so that a change in between still brings a signal. The callback is
    // not run for this first answer.
    m_present = AskNow();
}

bool CStatusNotifierHostWatch::HostPresent() {
    return m_watcher ? m_present : AskNow();
}

void CStatusNotifierHostWatch::OnHostsChanged() {
    Ask();
}

void CStatusNotifierHostWatch::Ask() {
    // With questions 1 and 2 both under way, m_asking is 2, so the reply to 1 is dropped whenever
    // it arrives.
    const int question = ++m_asking;
    auto* pending = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(HostQuestion(), kAnswerTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, question](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                if (question == m_asking) Settle(HostAnswer(answered->reply()));
            });
}

void CStatusNotifierHostWatch::Settle(bool present) {
    // Set before the callback runs, so that HostPresent called from it gives the new answer.
    m_present = present;
    // Told even when nothing seems to change: a watcher that replaced another one has no items
    // yet.
    if (m_onChange) m_onChange(present);
}
