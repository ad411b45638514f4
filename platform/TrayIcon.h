// The desktop's notification area, behind one small interface. A tray host speaks one of two
// protocols: StatusNotifierItem over D-Bus (the host draws the icon and the menu itself and says
// "Activate" on a left click) or XEmbed (the icon is our own window inside the host's, and we
// see every click). Some desktops have no tray at all.
#pragma once

#include <QIcon>
#include <QPoint>
#include <QString>
#include <functional>
#include <string>

class CMenu;

enum class TrayActivation {
    Context,      // right click: the menu is wanted
    Trigger,      // a single left click (XEmbed hosts)
    DoubleClick,  // a left double click (XEmbed hosts)
    Activate,     // the host's own "open this" (StatusNotifierItem hosts, on a left click)
};

struct TrayIconHandlers {
    std::function<void(TrayActivation)> onActivated;
    // Hosts that draw the menu themselves: the menu is about to be shown, and the item with this
    // command id was chosen from it.
    std::function<void()> onMenuAboutToShow;
    std::function<void(int id)> onMenuCommand;
    // A tray host appeared or went away.
    std::function<void(bool available)> onAvailabilityChanged;
};

class ITrayIcon {
public:
    virtual ~ITrayIcon() = default;

    virtual void SetHandlers(TrayIconHandlers handlers) = 0;
    // Whether a tray host is there now.
    virtual bool IsAvailable() = 0;
    // Makes the icon and shows it; false when there is no tray or it cannot be shown.
    virtual bool Create(const QString& tooltip, const QIcon& icon) = 0;
    virtual bool IsShown() const = 0;
    virtual void Show() = 0;
    virtual void Remove() = 0;
    // The menu for hosts that draw it themselves; what is chosen from it comes back through
    // onMenuCommand. The menu must outlive the icon or be replaced first.
    virtual void SetMenu(CMenu* menu) = 0;
    // Whether the host draws the menu itself (then PopupMenu is never needed).
    virtual bool HostDrawsMenu() const = 0;
    // Shows menu at a screen point and waits until it closes; gives the chosen command id, or 0.
    // Nothing is posted anywhere.
    virtual int PopupMenu(CMenu& menu, QPoint at) = 0;
    // The activation token the host handed over for the activation that follows, once; empty
    // when it gave none (only StatusNotifierItem hosts give them).
    virtual std::string TakeActivationToken() { return {}; }
    // The tooltip for a host that shows the window on a single click (a StatusNotifierItem
    // host's Activate) rather than on a double click; empty: Create's for every host.
    virtual void SetSingleClickToolTip(const QString& tooltip) { (void)tooltip; }
};
