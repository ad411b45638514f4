#include "platform/wayland/WaylandClipboard.h"

#include <QTimer>

#include "platform/wayland/DataControl.h"
#include "platform/wayland/WaylandLog.h"

namespace {

using Side = colour::CClipboardMirrors::Side;
constexpr Side kX11 = Side::First;
constexpr Side kWayland = Side::Second;

}  // namespace

CWaylandClipboard::CWaylandClipboard(std::unique_ptr<IClipboardService> x11, QObject* parent)
    : QObject(parent), m_x11(std::move(x11)), m_dataControl(std::make_unique<CDataControl>()) {}

CWaylandClipboard::~CWaylandClipboard() = default;

bool CWaylandClipboard::PutText(std::string_view text) {
    // One side only: the bridge carries it to the other while an X11 window has the focus, and
    // gives X11 the Wayland selection whenever one gets it. Both at once race in the bridge:
    // wlroots' takes the X11 selection for our Wayland one, then acts on our X11 write as if it
    // came after, and makes the Wayland selection a copy of itself, which reads empty.
    if (m_dataControl->SetSelection(text)) return true;
    return m_x11->PutText(text);
}

void CWaylandClipboard::RegisterViewer(std::size_t maxBytes, TextHandler onNotice) {
    m_onNotice = std::move(onNotice);
    bool joined = false;
    m_x11->RegisterViewer(maxBytes, [this, joined](std::string_view text) mutable {
        if (!joined) {
            joined = true;
            if (m_onNotice) m_onNotice(text);
            return;
        }
        OnChange(kX11, text);
    });
    QTimer::singleShot(0, this, [this, maxBytes] {
        m_dataControl->Watch(maxBytes, [this](const std::string& text, bool joining) {
            if (joining) {
                m_mirrors.Joined(kWayland, text, colour::CClipboardMirrors::Clock::now());
                return;
            }
            OnChange(kWayland, text);
        });
    });
}

void CWaylandClipboard::OnChange(Side side, std::string_view text) {
    if (!m_mirrors.IsNew(side, text, colour::CClipboardMirrors::Clock::now())) {
        qCInfo(lcWayland) << "a change of the" << (side == kX11 ? "X11" : "Wayland")
                          << "clipboard is the bridge's copy of the other; not taken in";
        return;
    }
    if (m_onNotice) m_onNotice(text);
}

void CWaylandClipboard::RequestText(QClipboard::Mode mode, std::size_t maxBytes,
                                    PasteHandler done) {
    m_x11->RequestText(mode, maxBytes, std::move(done));
}
