// The clipboard in a Wayland session, where the program is an X11 client of XWayland: the X11
// clipboard it wraps, and the Wayland clipboard through data control beside it, as one.
//
// XWayland's bridge copies between the two, but under sway and KWin only while an X11 window has
// the focus, and late: a copy made while a native window is focused reaches X11 when an X11
// window is focused next, if it is still the latest. So both sides are watched, and what the
// bridge copies from one to the other is told apart from a change of its own
// (colour::CClipboardMirrors): every copy, made anywhere, is one notice. Our writes go to the
// Wayland selection where data control is at hand, so that native programs have them at once,
// whoever has the focus, and X11 programs through the bridge once they have the focus.
//
// Where the compositor offers no data control (GNOME, whose bridge hands every copy to X11
// whatever has the focus), this is the wrapped clipboard alone.
#pragma once

#include <QObject>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "colour/ClipboardMirrors.h"
#include "platform/ClipboardService.h"

class CDataControl;

class CWaylandClipboard : public QObject, public IClipboardService {
    Q_OBJECT
public:
    explicit CWaylandClipboard(std::unique_ptr<IClipboardService> x11, QObject* parent = nullptr);
    ~CWaylandClipboard() override;

    // The Wayland selection where data control is at hand, else the X11 clipboard.
    bool PutText(std::string_view text) override;
    // The joining notice is the X11 clipboard's; the Wayland watch starts once the event loop
    // runs, and what it finds then is not a change.
    void RegisterViewer(std::size_t maxBytes, TextHandler onNotice) override;
    // From the X11 clipboard: a paste goes to our window, which has the focus, and the bridge
    // has handed it the Wayland clipboard.
    void RequestText(QClipboard::Mode mode, std::size_t maxBytes, PasteHandler done) override;

private:
    void OnChange(colour::CClipboardMirrors::Side side, std::string_view text);

    std::unique_ptr<IClipboardService> m_x11;
    std::unique_ptr<CDataControl> m_dataControl;
    colour::CClipboardMirrors m_mirrors;
    TextHandler m_onNotice;
};
