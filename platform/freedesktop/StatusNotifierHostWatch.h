// The StatusNotifierItem hosts: they register with the watcher, org.kde.StatusNotifierWatcher
// on the session bus, which says whether any host is there. A watcher's coming and going and its
// hosts' registrations are signals on the bus, so a host that comes or goes is seen without
// polling; the answer is kept between them, and asked afresh only when one arrives.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "platform/TrayHostWatch.h"

class QDBusServiceWatcher;
class QDBusPendingCallWatcher;

class CStatusNotifierHostWatch : public QObject, public ITrayHostWatch {
    Q_OBJECT
public:
    CStatusNotifierHostWatch();
    ~CStatusNotifierHostWatch() override;

    // onChange runs each time a watcher or a host arrives or leaves, with whether a host is
    // there then.
    void Start(std::function<void(bool present)> onChange) override;
    // Once watching, the answer kept from the last change; before, the bus is asked.
    bool HostPresent() override;
    // Asks the bus now, waiting for the answer (bounded).
    static bool AskNow();

private Q_SLOTS:
    void OnHostsChanged();

private:
    void Ask();
    void Settle(bool present);

    std::function<void(bool)> m_onChange;
    std::unique_ptr<QDBusServiceWatcher> m_watcher;
    bool m_present = false;
    int m_asking = 0;  // the answer to the latest question wins
};
