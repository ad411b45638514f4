/*
 * Stateless helpers that turn outside state (files, the environment, pixels, a wev log, the X
 * server) into plain values. Apart from the temporary folder, which throws, failures come back as
 * an ordinary empty, invalid or false result, so a caller can poll them.
 */
#include "e2e/Helpers.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string SearchPath() {
    const char* path = std::getenv("PATH");
    return path ? path : "/usr/local/bin:/usr/bin:/bin";
}

std::filesystem::path MakeTempDir(const std::string& prefix) {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp overwrites the six X's in place, so pattern then
    // holds the real path.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout,
               std::chrono::milliseconds interval) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (pred()) return true;
        // Asked once more at the deadline, so a condition that came true since the last check
        // still counts; a zero timeout calls pred twice.
        if (Clock::now() >= deadline) return pred();
        std::this_thread::sleep_for(interval);
    }
}

QColor ColourAt(const QImage& image, const QRect& r) {
    const QPoint c = r.center();
    if (!image.valid(c)) return {};
    return image.pixelColor(c);
}

bool WevWindowActivated(const std::string& log) {
    std::stringstream lines(log);
    bool activated = false;
    bool inConfigure = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("xdg_toplevel] configure:") != std::string::npos) {
            inConfigure = true;
            // Each configure starts afresh: one with no indented line after it leaves the window
            // inactive, whatever came before.
            activated = false;
        } else if (inConfigure && !line.empty() && line[0] == ' ') {
            activated = line.find("activated") != std::string::npos;
        } else {
            // An unindented or empty line ends the block, so indented lines of other events are
            // not taken for states.
            inConfigure = false;
        }
    }
    return activated;
}

bool KeyboardIsFree(const std::string& display) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    bool free = false;
    if (!xcb_connection_has_error(c)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_grab_keyboard_reply_t* reply =
            xcb_grab_keyboard_reply(c,
                                    xcb_grab_keyboard(c, 0, root, XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr);
        // The reply is null on a failed request; a grab held elsewhere gives a reply with another
        // status.
        free = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        // The caller owns the reply; std:: is needed because the local bool hides the function's
        // name.
        std::free(reply);
        if (free) xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    }
    xcb_disconnect(c);
    return free;
}

}  // namespace e2e
