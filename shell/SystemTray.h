// The notification-area icon of the main window. It turns the icon's mouse notices into the two
// things a user does with it: a right click pops up the tray menu, brought up to date from the
// copies of the slot texts kept here, and a double click (a StatusNotifierItem host's Activate)
// shows the main window. The main window makes the icon on its first hide, hands over the tray
// menu and keeps the copies current; the icon goes with this object. The menu's commands go to
// the main window as posted commands, whoever drew the menu.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <string>

#include "colour/SlotTable.h"
#include "platform/TrayIcon.h"

class CCommandTarget;
class CMenu;
class QIcon;
class QWidget;

// The icon's notices come as the callback message of a notification-area icon: the icon's id
// and the mouse message on it.
inline constexpr unsigned WM_TRAY_NOTIFY = 2024;  // WM_USER + 1000
inline constexpr unsigned WM_LBUTTONUP = 0x0202;
inline constexpr unsigned WM_LBUTTONDBLCLK = 0x0203;
inline constexpr unsigned WM_RBUTTONUP = 0x0205;
inline constexpr unsigned NIN_SELECT = 0x0400;  // WM_USER: the host's own "open this"

class CSystemTray : public QObject {
    Q_OBJECT
public:
    static constexpr int kCopyMenuPosition = 2;  // the copy menu's place in the tray menu
    static constexpr int kSlotCount = colour::kSlotCount;

    // The icon stands for mainWnd, which a double click shows; the menu's commands go to
    // commands, the same window's. Both must outlive it.
    CSystemTray(ITrayIcon& icon, QWidget& mainWnd, CCommandTarget& commands);
    ~CSystemTray() override;

    // Makes the icon with its tooltip; its notices arrive here as callbackMessage with id, and
    // go to OnIconNotify. True when the icon is in the notification area. When there is no tray
    // nothing is made, so that a later call can try again.
    bool Create(QWidget* parent, unsigned callbackMessage, const QString& tooltip,
                const QIcon& icon, unsigned id);
    // The tooltip for hosts that show the window on a single click; before Create.
    void SetSingleClickToolTip(const QString& tooltip) { m_icon.SetSingleClickToolTip(tooltip); }
    // Whether Create has made the icon's receiver (the icon was made, shown or not).
    bool HasWindow() const { return m_window; }
    // Whether the icon is in a tray that is there now.
    bool IsInTray();
    // The tray menu; it stays the caller's.
    bool AttachMenu(CMenu& menu);
    CMenu* Menu() const { return m_menu; }
    void DeleteIcon();

    // One notice: false when it is another icon's, or a right click with no menu to show.
    virtual bool OnIconNotify(unsigned id, unsigned mouseMessage);

    // The copies of the slot texts and the current slot. Where the host draws the menu itself it
    // shows the menu as offered, whenever it likes: the copy items follow each call at once (the
    // main window makes them at most once a frame).
    void SetSlotText(int position, const QString& text);
    void SetCurrentPosition(int position);
    int CurrentPosition() const { return m_current; }
    // Told, after a click on the icon has shown the main window, of the activation token the
    // host gave with it (or none), so that the window takes the focus.
    void SetActivationHandler(std::function<void(const std::string& token)> handler) {
        m_onActivated = std::move(handler);
    }
    // The token the host gave for the activation that follows, once (a menu's 显示主屏).
    std::string TakeActivationToken() { return m_icon.TakeActivationToken(); }
    // Called before the tray menu pops up, to bring the copies of the slot texts up to date.
    void SetBeforeMenuHandler(std::function<void()> handler) { m_beforeMenu = std::move(handler); }
    // Told when a tray host comes or goes.
    void SetAvailabilityHandler(std::function<void(bool)> handler) {
        m_onAvailability = std::move(handler);
    }

private:
    void RefreshMenu();
    // The copy item at position: its slot's text, ticked when it is the current one.
    void RefreshCopyItem(int position);
    void PostCommand(int id);
    static unsigned MouseMessageOf(TrayActivation a);

    ITrayIcon& m_icon;
    QWidget& m_mainWnd;
    CCommandTarget& m_commands;
    CMenu* m_menu = nullptr;
    std::array<QString, kSlotCount> m_slots;
    int m_current = 0;
    bool m_iconPresent = false;
    bool m_window = false;
    unsigned m_callbackMessage = 0;
    unsigned m_id = 0;
    std::function<void(bool)> m_onAvailability;
    std::function<void(const std::string&)> m_onActivated;
    std::function<void()> m_beforeMenu;
};
