// Keys that another client sends to one of our windows (`xdotool key --window`, on-screen
// keyboards, switch access) act on that window. Qt's xcb code hands every key to the window it
// holds as focused, whichever window the event names, so a key sent to the floating window
// acted on the main window: Escape ended the program, Return hid it. Keys whose event says it
// was sent by a client, for one of our top-level windows other than the focused one, are kept
// from Qt and delivered to that window's own focused control here. Keys from the keyboard, and
// keys sent to the focused window, go through Qt as before.
#pragma once

#include <QAbstractNativeEventFilter>
#include <memory>

class CX11SentKeys : private QAbstractNativeEventFilter {
public:
    // Watches Qt's connection from now on; does nothing on another platform.
    CX11SentKeys();
    ~CX11SentKeys() override;
    CX11SentKeys(const CX11SentKeys&) = delete;
    CX11SentKeys& operator=(const CX11SentKeys&) = delete;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override;

    // xcb's key symbols of Qt's connection, while the filter is installed.
    struct SKeySymbols;
    std::unique_ptr<SKeySymbols> m_keySymbols;
};
