// The Wayland clipboard through data control, on a Wayland connection of our own: every change
// of the seat's selection, whichever window has the focus, and a way to set the selection that
// needs no focus either.
//
// sway (wlroots) and KWin hand the Wayland clipboard to X11 clients only while an X11 window has
// the focus; data control, made for clipboard tools, is how a program that is not focused sees
// the copies made meanwhile. The staged ext_data_control_v1 is taken where the compositor offers
// it, else wlroots' zwlr_data_control_v1: the two are one wire format under two sets of names.
//
// Nothing here waits on the compositor or on another client: the connection is read by a socket
// notifier on the GUI thread, the globals are bound as their announcements arrive, and each
// selection's text is read by a CDataOfferReader. A lost connection is opened again, and the
// selection found then is told of as a change. Where the compositor offers no data control the
// connection is closed and stays so.
#pragma once

#include <QObject>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wayland/DataOfferReader.h"

class QSocketNotifier;
class QTimer;
struct wl_display;
struct wl_proxy;

enum class DataControlProtocol { None, Ext, Wlr };

// The global's name of a protocol ("ext_data_control_manager_v1"), empty for None.
const char* DataControlManagerName(DataControlProtocol protocol);

// What the compositor offers, asked on a connection of its own with a bounded wait; for
// --diagnose, which may wait.
struct SDataControlProbe {
    bool connected = false;  // a compositor answered on $WAYLAND_DISPLAY
    DataControlProtocol protocol = DataControlProtocol::None;
    std::uint32_t version = 0;  // of the manager global
};
SDataControlProbe ProbeDataControl(std::chrono::milliseconds timeout);
// The clipboard's path in a Wayland session as --diagnose names it, with the reason.
std::string DescribeDataControl(const SDataControlProbe& probe);

class CDataControl : public QObject {
    Q_OBJECT
public:
    // The text of a new selection; joining is true for the one found when the watch began.
    // Empty for a selection that is cleared, holds no text, or cannot be read in time.
    using SelectionHandler = std::function<void(std::string text, bool joining)>;

    // Connects to $WAYLAND_DISPLAY once Watch is called.
    explicit CDataControl(QObject* parent = nullptr);
    ~CDataControl() override;
    CDataControl(const CDataControl&) = delete;
    CDataControl& operator=(const CDataControl&) = delete;

    // Tells onSelection of the selection's text at every change, cut as the reader cuts it.
    void Watch(std::size_t maxBytes, SelectionHandler onSelection);
    // Makes the text the seat's selection, served from here until another one replaces it.
    // False while no data control is at hand.
    bool SetSelection(std::string_view text);

private:
    struct SProtocol;
    struct SListeners;
    friend struct SListeners;

    bool Open();
    void Close();
    void Lost();
    void OnReadable();
    void Flush();
    void AfterDispatch();
    void OnGlobal(std::uint32_t name, const char* interface);
    void OnGlobalsDone();
    void OnSelection(wl_proxy* offer);
    void OnSend(wl_proxy* source, int fd);
    void DropOffer(wl_proxy* offer);

    std::size_t m_maxBytes = 0;
    SelectionHandler m_onSelection;
    wl_display* m_display = nullptr;
    wl_proxy* m_registry = nullptr;
    wl_proxy* m_sync = nullptr;
    wl_proxy* m_seat = nullptr;
    wl_proxy* m_manager = nullptr;
    wl_proxy* m_device = nullptr;
    const SProtocol* m_protocol = nullptr;
    std::uint32_t m_seatName = 0;
    std::uint32_t m_extName = 0;
    std::uint32_t m_wlrName = 0;
    std::uint32_t m_managerName = 0;  // of the one bound
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QTimer* m_reopenTimer = nullptr;
    bool m_joined = false;      // the selection found on joining has come, or none will
    bool m_reopened = false;    // this connection replaces a lost one
    bool m_lost = false;        // found out while events were dispatched
    bool m_notOffered = false;  // likewise
    bool m_closedForGood = false;
    std::map<wl_proxy*, std::vector<std::string>> m_offers;  // with their MIME types
    wl_proxy* m_selection = nullptr;
    std::map<wl_proxy*, std::string> m_sources;  // ours, with the text each serves
    CDataOfferReader m_reader;
};
