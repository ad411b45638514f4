// The picking surface on X11: a full-screen InputOnly window, override-redirect so no window
// manager frames or moves it, with the pointer and the keyboard grabbed to it. An InputOnly
// window has no pixels, so the screen under it stays exactly as it was and readable; a
// translucent window would instead turn the screen black where no compositor runs.
#pragma once

#include <memory>

#include "platform/InputGrab.h"

class X11InputGrab : public IInputGrab {
public:
    X11InputGrab();
    ~X11InputGrab() override;
    X11InputGrab(const X11InputGrab&) = delete;
    X11InputGrab& operator=(const X11InputGrab&) = delete;

    bool Begin(InputGrabHandlers handlers) override;
    void End() override;
    bool IsActive() const override;
    bool ReportsPointerMotion() const override { return true; }
    bool ReadsOnItsThread() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
