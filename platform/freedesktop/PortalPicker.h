// Picking in a Wayland session, where an X11 client can neither read other programs' pixels nor
// see the pointer outside its own windows: the desktop portal's Screenshot.PickColor shows the
// compositor's own picker and answers with the colour. Behind the input grab's interface, so the
// picker window starts and ends a pick as with the X11 grab; only the colour comes from here.
//
// The portal answers asynchronously: PickColor returns a request object at once, and that
// object's Response signal later carries the result (0 picked, 1 cancelled, anything else
// failed). Nothing here waits on the portal; only whether its name is on the bus is asked of
// the bus itself when a pick starts.
#pragma once

#include <memory>
#include <optional>

#include "platform/InputGrab.h"

// The colour of the portal's answer, components in 0..1; none when a component is not a number.
// Values outside the range are taken as its nearest end.
std::optional<QRgb> PortalColour(double red, double green, double blue);

class CPortalPicker : public IInputGrab {
public:
    // Asks the portal on the session bus.
    CPortalPicker();
    ~CPortalPicker() override;
    CPortalPicker(const CPortalPicker&) = delete;
    CPortalPicker& operator=(const CPortalPicker&) = delete;

    // Asks the portal to pick; false with Refusal() NoPicker when no portal is on the bus.
    bool Begin(InputGrabHandlers handlers) override;
    // Closes an outstanding request; a late answer is then ignored.
    void End() override;
    bool IsActive() const override;
    bool PicksColour() const override { return true; }
    PickFailure Refusal() const override { return PickFailure::NoPicker; }
    // Named to the portal as the picker's parent, so the desktop can place its picker over it.
    void SetParentWindow(QWindow* window) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
