// Start-up to the mapped main window, and resident memory once started, of tintpost and of a
// peer program, side by side under one private Xvfb. Runs alternate between the two so that
// both see the same machine load; the first run of each warms the font and file caches and is
// not counted.
//
//   StartupBench [--runs N] [--settle-ms MS] [--tray] [PROGRAM PEER...]
//
// A program may carry its arguments, in one word split at spaces: "BareDialog --cjk".
// --tray runs an XEmbed tray host (trayer) on the server, so that a program that starts hidden
// makes its tray icon during the run.
//
// "Mapped" is the first MapNotify of a top-level window that is not override-redirect, seen on
// the root window; the clock starts just before the fork.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BenchProcess.h"

using bench::Median;
using bench::Quantile;
using bench::RssMb;
using bench::Stop;

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
    double ms = 0;
    double rssMb = 0;
};

pid_t SpawnWith(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                posix_spawn_file_actions_t* actions) {
    std::vector<char*> a, e;
    for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    for (const auto& s : env) e.push_back(const_cast<char*>(s.c_str()));
    e.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, a[0], actions, nullptr, a.data(), e.data()) != 0) return -1;
    return pid;
}

// Waits for the first map of a managed top-level window; false on timeout or a dead connection.
bool WaitForMap(xcb_connection_t* c, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    const int fd = xcb_get_file_descriptor(c);
    for (;;) {
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
            const bool mapped = (ev->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                                !reinterpret_cast<xcb_map_notify_event_t*>(ev)->override_redirect;
            std::free(ev);
            if (mapped) return true;
        }
        if (xcb_connection_has_error(c)) return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, static_cast<int>(left.count()));
    }
}

void Drain(xcb_connection_t* c) {
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) std::free(ev);
}

std::optional<Sample> RunOnce(xcb_connection_t* c, const std::string& program,
                              const std::vector<std::string>& env, int settleMs) {
    Drain(c);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto t0 = Clock::now();
    std::vector<std::string> argv;
    for (std::size_t at = 0; at < program.size();) {
        const std::size_t end = std::min(program.find(' ', at), program.size());
        if (end > at) argv.push_back(program.substr(at, end - at));
        at = end + 1;
    }
    const pid_t pid = SpawnWith(argv, env, &actions);
    posix_spawn_file_actions_destroy(&actions);
    if (pid < 0) return std::nullopt;
    const bool mapped = WaitForMap(c, std::chrono::seconds(20));
    const auto t1 = Clock::now();
    if (!mapped) {
        Stop(pid);
        return std::nullopt;
    }
    // Memory once the start-up work that follows the first paint has settled.
    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    Sample s{std::chrono::duration<double, std::milli>(t1 - t0).count(), RssMb(pid)};
    Stop(pid);
    return s;
}

// A program's name as the table shows it: the file's name and its arguments.
std::string Shown(const std::string& program) {
    const std::size_t space = std::min(program.find(' '), program.size());
    return std::filesystem::path(program.substr(0, space)).filename().string() +
           program.substr(space);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 11;
    int settleMs = 500;
    bool tray = false;
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--tray") {
            tray = true;
        } else if (a == "--settle-ms" && i + 1 < argc) {
            settleMs = std::max(0, std::atoi(argv[++i]));
        } else {
            programs.push_back(a);
        }
    }
    if (programs.empty()) programs = {TINTPOST_BIN, BAREDIALOG_BIN};

    const std::vector<std::string> baseEnv = bench::EnvironmentWithout(
        {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_", "XDG_CONFIG_HOME=", "DBUS_SESSION_BUS_ADDRESS="});
    // A private X server.
    const std::optional<bench::SXvfb> server = bench::StartXvfb(baseEnv);
    if (!server) {
        std::fprintf(stderr, "StartupBench: Xvfb did not start\n");
        return 1;
    }
    const pid_t xvfb = server->pid;
    const std::string& display = server->display;

    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "StartupBench: cannot connect to %s\n", display.c_str());
        Stop(xvfb);
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    char configTemplate[] = "/tmp/startupbench-XXXXXX";
    const char* config = mkdtemp(configTemplate);
    std::vector<std::string> env = baseEnv;
    env.push_back("DISPLAY=" + display);
    env.emplace_back("QT_QPA_PLATFORM=xcb");
    // No session bus: nothing gets autolaunched, and the tray falls back to XEmbed.
    env.emplace_back("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent");
    if (config) env.push_back(std::string("XDG_CONFIG_HOME=") + config);

    pid_t trayHost = -1;
    if (tray) {
        posix_spawn_file_actions_t trayActions;
        posix_spawn_file_actions_init(&trayActions);
        posix_spawn_file_actions_addopen(&trayActions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&trayActions, 2, "/dev/null", O_WRONLY, 0);
        trayHost = SpawnWith({"trayer", "--edge", "bottom", "--align", "right", "--height", "24"},
                             env, &trayActions);
        posix_spawn_file_actions_destroy(&trayActions);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        Drain(c);
    }

    std::vector<std::vector<double>> ms(programs.size()), rss(programs.size());
    int failures = 0;
    for (int run = 0; run <= runs; ++run) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            const auto s = RunOnce(c, programs[p], env, settleMs);
            if (!s) {
                ++failures;
                std::fprintf(stderr, "StartupBench: %s did not map a window\n",
                             programs[p].c_str());
                continue;
            }
            if (run == 0) continue;  // warm-up
            ms[p].push_back(s->ms);
            rss[p].push_back(s->rssMb);
        }
    }
    xcb_disconnect(c);
    if (trayHost > 0) Stop(trayHost);
    Stop(xvfb);
    if (config) std::filesystem::remove_all(config);

    // The spread is the middle half of the runs (the quartiles); the ratios are the medians'.
    std::printf("%-28s %5s %10s %17s %8s %15s\n", "program", "runs", "median ms", "middle half ms",
                "RSS MB", "RSS min-max");
    for (std::size_t p = 0; p < programs.size(); ++p) {
        std::printf("%-28s %5zu %10.1f %8.1f - %6.1f %8.1f %7.1f - %5.1f\n",
                    Shown(programs[p]).c_str(), ms[p].size(), Median(ms[p]), Quantile(ms[p], 0.25),
                    Quantile(ms[p], 0.75), Median(rss[p]), Quantile(rss[p], 0),
                    Quantile(rss[p], 1));
    }
    for (std::size_t p = 1; p < programs.size(); ++p) {
        if (Median(ms[p]) <= 0) continue;
        std::printf("%s beside %s: start-up %.2f times, memory %+.1f MB\n",
                    Shown(programs[0]).c_str(), Shown(programs[p]).c_str(),
                    Median(ms[0]) / Median(ms[p]), Median(rss[0]) - Median(rss[p]));
    }
    return failures ? 1 : 0;
}
