#pragma once

#include <filesystem>
#include <string>

namespace e2e {

class XServer;

// The desktop portal's real frontend (xdg-desktop-portal) on the test's session bus, in front of
// a screenshot back-end of the test's own that answers every PickColor as the test says. The
// frontend finds the back-end through a portal file in a folder of the test's, named by
// XDG_DESKTOP_PORTAL_DIR, and chooses it for the desktop named in XDG_CURRENT_DESKTOP. Both
// processes are clients of x and stop with it.
class DesktopPortal {
public:
    // x must have its session bus; throws when the portal does not come up.
    explicit DesktopPortal(XServer& x);

    // What the next picks answer: a colour "#rrggbb", or "cancel".
    void Answer(const std::string& answer);
    // How many PickColor calls the back-end has had.
    int PickColorCalls() const;
    // The parent window the last PickColor named ("x11:XID" in hex, or empty).
    std::string LastParentWindow() const;

private:
    std::filesystem::path m_dir;
};

}  // namespace e2e
