// The full-screen overlay used while picking: it takes every click and key press on the screen.
// A left press anywhere ends picking, and so do Return, the keypad's Enter and Space; Escape
// abandons it. Other keys nudge the pointer, one pixel per arrow, so the user can aim at a
// single pixel. Where the grab picks by itself (the desktop's own picker), its
// colour ends picking the same way, and a pick it abandons is handed on as such.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <utility>

#include "platform/InputGrab.h"
#include "platform/Screen.h"

class COverlayDlg {
public:
    // Uses, does not own, the grab and the screen; both must outlive it.
    COverlayDlg(IInputGrab* grab, IScreen* screen);
    ~COverlayDlg();
    COverlayDlg(const COverlayDlg&) = delete;
    COverlayDlg& operator=(const COverlayDlg&) = delete;

    // The window picking is for: the grab's input belongs to its window.
    void SetTargetWindow(QObject* target) { m_target = target; }
    // Told of the end of picking by a press, Take or the grab's own colour, before the grab
    // ends; the picked colour can be taken inside the call.
    void SetPickEndHandler(std::function<void()> handler) { m_onPickEnd = std::move(handler); }

    // False when the screen's input can't be had; nothing is then shown.
    bool Show();
    void Hide();
    bool IsShown() const { return m_grab->IsActive(); }
    // Whether the pointer may have moved since the last call: always, unless the grab reports
    // every motion, in which case a still pointer costs the caller nothing at all.
    bool TakePointerMoved();
    // Where the last reported motion left the pointer.
    QPoint ReportedPointer() const { return m_pointer; }
    bool ReportsPointerMotion() const { return m_grab->ReportsPointerMotion(); }
    void SetPointerMotionHandler(std::function<void()> handler) { m_onMotion = std::move(handler); }
    // Told of the moves on the grab's own thread where it has one, from the next Show (see
    // picker/PickerLiveView.h); none: through the handler above.
    void SetGrabThreadMotionHandler(std::function<int(std::optional<QPoint>)> handler) {
        m_onGrabThreadMotion = std::move(handler);
    }
    bool ReadsOnItsThread() const { return m_grab->ReadsOnItsThread(); }

    bool PicksColour() const { return m_grab->PicksColour(); }
    PickFailure Refusal() const { return m_grab->Refusal(); }
    // The colour the grab picked, once, at the end of picking that it sent; none where the
    // screen's pixel is to be read.
    std::optional<QRgb> TakePickedColour() { return std::exchange(m_picked, std::nullopt); }
    // Told when the grab ends picking without a colour, and when Escape abandons it.
    void SetAbandonHandler(std::function<void(PickFailure)> handler) {
        m_onAbandoned = std::move(handler);
    }

private:
    void OnLButtonDown();
    void OnKeyDown(GrabKey key);
    void OnColourPicked(QRgb colour);

    IInputGrab* m_grab;
    IScreen* m_screen;
    QPointer<QObject> m_target;
    bool m_pointerMoved = true;
    QPoint m_pointer;
    std::function<void()> m_onPickEnd;
    std::function<void()> m_onMotion;
    std::function<int(std::optional<QPoint>)> m_onGrabThreadMotion;
    std::optional<QRgb> m_picked;
    std::function<void(PickFailure)> m_onAbandoned;
};
