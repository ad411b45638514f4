// The XEmbed tray hosts: each owns the selection _NET_SYSTEM_TRAY_S<screen> while it runs, and
// XFixes tells of every change of that owner, so a host that comes or goes is seen without
// polling. Everything goes over Qt's connection, whose events pass through Qt's native filter.
#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>

#include "platform/TrayHostWatch.h"

struct xcb_connection_t;

class CX11TrayHostWatch : public ITrayHostWatch, private QAbstractNativeEventFilter {
public:
    CX11TrayHostWatch() = default;
    ~CX11TrayHostWatch() override;
    CX11TrayHostWatch(const CX11TrayHostWatch&) = delete;
    CX11TrayHostWatch& operator=(const CX11TrayHostWatch&) = delete;

    void Start(std::function<void(bool present)> onChange) override;
    bool HostPresent() override;

private:
    std::uint32_t Selection(xcb_connection_t* c);
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override;

    std::function<void(bool)> m_onChange;
    xcb_connection_t* m_connection = nullptr;  // Qt's, once watching
    std::uint32_t m_selection = 0;
    std::uint8_t m_eventBase = 0;
};
