// The tray icon, in whichever protocol the desktop's hosts speak now: a StatusNotifierItem of our
// own where a host has registered with a watcher on the session bus, else an XEmbed icon through
// QSystemTrayIcon. Both kinds of host are watched from the first Create or IsAvailable on, and
// the choice is made again whenever one comes or goes: an icon moves into a host that comes
// later, and a StatusNotifierItem host is preferred where both are there, as Qt prefers it at the
// start. Qt decides once per process whether its own icons are items or XEmbed windows, at its
// first tray question; it is asked only when no item host is there, so its answer is XEmbed for
// good. Nothing here runs before the first Create or IsAvailable: start-up stays as fast as
// without a tray.
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <memory>

#include "platform/TrayHostWatch.h"
#include "platform/TrayIcon.h"

class QSystemTrayIcon;
class CStatusNotifierItem;

class CQtTrayIcon : public QObject, public ITrayIcon {
    Q_OBJECT
public:
    // xembedHosts tells of XEmbed hosts (none: no word of them); statusNotifierHosts of item
    // hosts, the session bus's watcher when none is given.
    explicit CQtTrayIcon(std::unique_ptr<ITrayHostWatch> xembedHosts,
                         std::unique_ptr<ITrayHostWatch> statusNotifierHosts = {});
    ~CQtTrayIcon() override;

    void SetHandlers(TrayIconHandlers handlers) override;
    bool IsAvailable() override;
    bool Create(const QString& tooltip, const QIcon& icon) override;
    bool IsShown() const override;
    void Show() override;
    void Remove() override;
    void SetMenu(CMenu* menu) override;
    std::string TakeActivationToken() override;
    void SetSingleClickToolTip(const QString& tooltip) override { m_singleClickTooltip = tooltip; }
    bool HostDrawsMenu() const override { return m_protocol == Protocol::StatusNotifier; }
    int PopupMenu(CMenu& menu, QPoint at) override;

private:
    enum class Protocol { None, StatusNotifier, XEmbed };
    // For the log: the protocol in words.
    static const char* ProtocolName(Protocol p);

    void StartWatching();
    Protocol Choose();
    // Whether Qt's icons are XEmbed ones; asking makes Qt's choice when it has not been made.
    bool QtChoosesXEmbed();
    void OnHostsChanged(bool statusNotifierHostCame);
    bool MakeIcon(Protocol protocol);
    bool MakeStatusNotifierItem();
    bool MakeXEmbedIcon();
    void DropIcon();

    TrayIconHandlers m_handlers;
    bool m_watching = false;
    bool m_qtAsked = false;  // Qt has made its one choice of protocol
    // The icon the caller wants, from Create to Remove, and the protocol it is shown in.
    bool m_wanted = false;
    Protocol m_protocol = Protocol::None;
    QString m_tooltip;
    QString m_singleClickTooltip;
    QIcon m_picture;
    CMenu* m_menu = nullptr;
    std::unique_ptr<CStatusNotifierItem> m_item;
    std::unique_ptr<QSystemTrayIcon> m_xembedIcon;
    std::unique_ptr<ITrayHostWatch> m_xembedHosts;
    std::unique_ptr<ITrayHostWatch> m_statusNotifierHosts;
};
