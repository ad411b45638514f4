// The tray icon through QSystemTrayIcon, which speaks StatusNotifierItem when a watcher with a
// host is on the session bus and XEmbed otherwise. Qt picks the protocol once per process, the
// first time a tray icon is asked for, so this does the same test at the same moment and keeps
// the answer. Nothing here runs before the first Create or IsAvailable: start-up stays as fast
// as without a tray. Hosts of the chosen protocol are watched from then on: StatusNotifierItem
// ones here, over D-Bus, XEmbed ones through the watch this is given (none: no word of them).
#pragma once

#include <QObject>
#include <memory>

#include "platform/TrayHostWatch.h"
#include "platform/TrayIcon.h"

class QSystemTrayIcon;

class CQtTrayIcon : public QObject, public ITrayIcon {
    Q_OBJECT
public:
    explicit CQtTrayIcon(std::unique_ptr<ITrayHostWatch> xembedHosts);
    ~CQtTrayIcon() override;

    void SetHandlers(TrayIconHandlers handlers) override;
    bool IsAvailable() override;
    bool Create(const QString& tooltip, const QIcon& icon) override;
    bool IsShown() const override;
    void Show() override;
    void Remove() override;
    void SetMenu(CMenu* menu) override;
    bool HostDrawsMenu() const override { return m_bStatusNotifier; }
    int PopupMenu(CMenu& menu, QPoint at) override;

private:
    void ChooseProtocol();
    void OnAvailability(bool available);

    TrayIconHandlers m_handlers;
    bool m_bChosen = false;
    bool m_bStatusNotifier = false;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::unique_ptr<ITrayHostWatch> m_statusNotifierHosts;
    std::unique_ptr<ITrayHostWatch> m_xembedHosts;
};
