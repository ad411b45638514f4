// Moves the pointer at a steady rate with WarpPointer, which the server reports to a grabbing
// client as ordinary motion, until it is sent SIGTERM or SIGINT; then prints how many moves it
// made. One process for the whole run: spawning a tool per move would load the machine that is
// being measured.
//
//   PointerMover [--period-us N] [--count-file PATH]
//
// --count-file: the count so far is written there (aside, then renamed) after every move, so a
// measuring script can read it between two points in time.
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

volatile sig_atomic_t g_stop = 0;

void OnStop(int) {
    g_stop = 1;
}

void WriteCount(const std::string& path, long count) {
    const std::string aside = path + ".new";
    if (FILE* f = std::fopen(aside.c_str(), "w")) {
        std::fprintf(f, "%ld\n", count);
        std::fclose(f);
        std::rename(aside.c_str(), path.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    long periodUs = 10000;
    std::string countFile;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--period-us") == 0) periodUs = std::atol(argv[i + 1]);
        if (std::strcmp(argv[i], "--count-file") == 0) countFile = argv[i + 1];
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "PointerMover: cannot open the display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    signal(SIGTERM, OnStop);
    signal(SIGINT, OnStop);
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    long moves = 0;
    while (!g_stop) {
        // The same path as the bench always took: a slow sweep over the middle of the screen.
        const auto x = static_cast<int16_t>(400 + moves % 400);
        const auto y = static_cast<int16_t>(300 + (moves * 7) % 300);
        xcb_warp_pointer(c, XCB_NONE, root, 0, 0, 0, 0, x, y);
        // A round trip, so the move has reached the server before it is counted.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        ++moves;
        if (!countFile.empty()) WriteCount(countFile, moves);
        next += std::chrono::microseconds(periodUs);
        std::this_thread::sleep_until(next);
    }
    std::printf("%ld\n", moves);
    xcb_disconnect(c);
    return 0;
}
