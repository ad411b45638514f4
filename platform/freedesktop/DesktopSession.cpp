/*
 * Turns three environment variables into a session choice and a text that describes it.
 * FromProcess takes the snapshot, ChooseSession works on that snapshot alone, and ApplyQtPlatform
 * writes the result back to the environment, which must happen before Qt reads it. DescribeSession
 * changes nothing and asks nothing of the desktop: what it can't derive from the choice is passed
 * in as text.
 */
#include "platform/freedesktop/DesktopSession.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstdlib>
#include <string_view>

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    // An unset variable and one set to nothing both come out empty, so the code below can't tell
    // them apart.
    return v ? std::string(v) : std::string();
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    // substr stops at the end of s, so a string shorter than the prefix compares unequal instead
    // of being read past its end.
    return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

SSessionEnv SSessionEnv::FromProcess() {
    return {Env("WAYLAND_DISPLAY"), Env("XDG_SESSION_TYPE"), Env("QT_QPA_PLATFORM")};
}

SSessionChoice ChooseSession(const SSessionEnv& env) {
    SSessionChoice choice;
    // Either sign is enough: a display name counts even where the session type is missing or says
    // something else.
    choice.wayland = !env.waylandDisplay.empty() || env.sessionType == "wayland";
    choice.qpaPlatform = env.qpaPlatform;
    // The prefix also catches variants: "wayland-egl" becomes "xcb" here, while "offscreen" is
    // kept and forcedXcb stays false.
    if (choice.wayland && (env.qpaPlatform.empty() || StartsWith(env.qpaPlatform, "wayland"))) {
        choice.qpaPlatform = "xcb";
        choice.forcedXcb = true;
    }
    // Picking follows the session and not Qt's platform, so "offscreen" in a Wayland session still
    // gets the portal.
    choice.picking = choice.wayland ? PickingBackend::Portal : PickingBackend::X11Grab;
    return choice;
}

void ApplyQtPlatform(const SSessionChoice& choice) {
    // Without forcing, the variable is left untouched; writing an empty qpaPlatform would turn an
    // unset variable into one that is set.
    if (choice.forcedXcb) qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(choice.qpaPlatform));
}

std::string DescribeSession(const SSessionChoice& choice, const std::string& waylandClipboard,
                            const std::string& refusal) {
    const std::string& platform = choice.qpaPlatform;
    // The prefix lets a platform with options, such as "xcb:name=value", count as xcb too.
    const bool xcb = platform.empty() || StartsWith(platform, "xcb");
    std::string out = std::string("session: ") + (choice.wayland ? "Wayland" : "X11") + "\n";
    out += "qt platform: " + (platform.empty() ? std::string("xcb (Qt's choice)") : platform) +
           (choice.forcedXcb && refusal.empty() ? " (forced: the X11 services run through XWayland)"
            : choice.forcedXcb                  ? " (forced)"
                                                : "") +
           "\n";
    if (!refusal.empty())
        out += "start: Tintpost can't start here: " + refusal + "\n";
    else if (!xcb)
        out += "clipboard: Qt's " + platform + " clipboard\n";
    else if (choice.wayland)
        out += "clipboard: " +
               (waylandClipboard.empty() ? std::string("X11 selections through XWayland")
                                         : waylandClipboard) +
               "\n";
    else
        out += "clipboard: X11 selections\n";
    if (refusal.empty())
        out += choice.picking == PickingBackend::Portal
                   ? "picking: desktop portal (org.freedesktop.portal.Screenshot.PickColor)\n"
                   : "picking: X11 pointer and keyboard grab\n";
    // The back-ends' failures are logged only when asked for, so the one place that tells what a
    // start would do also tells how to see why it did something else.
    out += "logging: off unless QT_LOGGING_RULES turns it on; 'tintpost.*=true' turns on all\n";
    return out;
}
