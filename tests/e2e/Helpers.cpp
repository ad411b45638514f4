/*
 * Stateless helpers for files, the environment, polling and pixels, each usable on its own in any
 * order.
 */
#include "e2e/Helpers.h"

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
    // An empty TMPDIR counts as unset; otherwise the folder would land in the root directory.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    // mkdtemp overwrites the six X's in place, so pattern then holds the real name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout,
               std::chrono::milliseconds interval) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (pred()) return true;
        // Asked once more at the deadline, so even a zero timeout calls a failing pred twice.
        if (Clock::now() >= deadline) return pred();
        std::this_thread::sleep_for(interval);
    }
}

QColor ColourAt(const QImage& image, const QRect& r) {
    const QPoint c = r.center();
    // Only the middle must lie inside; a rectangle overhanging the edge can still give a colour.
    if (!image.valid(c)) return {};
    return image.pixelColor(c);
}

}  // namespace e2e
