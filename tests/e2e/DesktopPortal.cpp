/*
 * Runs the real xdg-desktop-portal on the test's X server session, with a scripted back-end behind
 * it. The constructor writes the portal description, then starts the back-end and the frontend in
 * that order, throwing if either fails to get its bus name. Afterwards the test and the back-end
 * share two files: answers are written here, and the record of calls is read back here.
 */
#include "e2e/DesktopPortal.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "e2e/ChildProcess.h"
#include "e2e/Helpers.h"
#include "e2e/XServer.h"

namespace e2e {

namespace {

constexpr const char* kBackendName = "org.freedesktop.impl.portal.desktop.tintposttest";
constexpr const char* kTestDesktop = "tintposttest";

}  // namespace

DesktopPortal::DesktopPortal(XServer& x) : m_dir(x.Home().Root() / "portal") {
    std::filesystem::create_directories(m_dir / "portals");
    // The frontend offers the screenshot portal only where one back-end also serves Access.
    std::ofstream(m_dir / "portals" / "tintposttest.portal")
        << "[portal]\nDBusName=" << kBackendName
        << "\nInterfaces=org.freedesktop.impl.portal.Screenshot;"
           "org.freedesktop.impl.portal.Access;\nUseIn="
        << kTestDesktop << "\n";
    // Written before the back-end starts, so the file it is pointed to already exists.
    Answer("cancel");
    ChildProcess& backend = x.StartClient({TINTPOST_SCREENSHOT_BACKEND, kBackendName,
                                           (m_dir / "answer").string(), (m_dir / "calls").string()},
                                          "screenshot-backend");
    if (!backend.WaitUntilReady([&] { return x.BusHasName(kBackendName); }, 10s)) {
        throw std::runtime_error("the screenshot back-end did not take its name");
    }
    // XDG_CURRENT_DESKTOP has to equal the UseIn value above, or the frontend would not match this
    // back-end to the desktop.
    ChildProcess& frontend = x.StartClient(
        {"env", "XDG_DESKTOP_PORTAL_DIR=" + (m_dir / "portals").string(),
         std::string("XDG_CURRENT_DESKTOP=") + kTestDesktop, "/usr/libexec/xdg-desktop-portal"},
        "xdg-desktop-portal");
    if (!frontend.WaitUntilReady([&] { return x.BusHasName("org.freedesktop.portal.Desktop"); },
                                 10s)) {
        throw std::runtime_error("xdg-desktop-portal did not take its name");
    }
}

void DesktopPortal::Answer(const std::string& answer) {
    std::ofstream(m_dir / "answer.new") << answer << "\n";
    // The temporary stream has closed by now, and the rename replaces the old file in one step, so
    // a reader never meets a half-written answer.
    std::filesystem::rename(m_dir / "answer.new", m_dir / "answer");
}

int DesktopPortal::PickColorCalls() const {
    std::stringstream lines(ReadFile(m_dir / "calls"));
    std::string line;
    int calls = 0;
    while (std::getline(lines, line))
        calls += line == "org.freedesktop.impl.portal.Screenshot.PickColor";
    return calls;
}

std::string DesktopPortal::LastParentWindow() const {
    std::stringstream lines(ReadFile(m_dir / "calls"));
    const std::string prefix = "parent_window ";
    std::string line;
    std::string parent;
    while (std::getline(lines, line)) {
        // Later matches overwrite earlier ones; "parent_window x11:1f" yields "x11:1f", and no
        // match leaves the result empty.
        if (line.rfind(prefix, 0) == 0) parent = line.substr(prefix.size());
    }
    return parent;
}

}  // namespace e2e
