// XEmbed hosts own the selection _NET_SYSTEM_TRAY_S<screen>; XFixes tells of every change of its
// owner, so a host that comes or goes is seen without polling.
#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>

struct xcb_connection_t;

class CX11TrayHostWatch : public QAbstractNativeEventFilter {
public:
    explicit CX11TrayHostWatch(std::function<void(bool)> onChange);
    ~CX11TrayHostWatch() override;
    CX11TrayHostWatch(const CX11TrayHostWatch&) = delete;
    CX11TrayHostWatch& operator=(const CX11TrayHostWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override;

private:
    std::function<void(bool)> m_onChange;
    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_selection = 0;
    std::uint8_t m_eventBase = 0;
    bool m_bInstalled = false;
};
