// The clipboard path, tintpost beside a bare xcb client that only watches, converts and reads
// (BareWatcher), under one private Xvfb. This program owns the clipboard and changes it, each
// change with a colour text of its own, and answers every request for it. Rounds alternate
// between the two watchers, each started afresh, so that both see the same machine.
//
//   ClipboardBench [--rounds N] [--changes N] [--pace-us US] [--floods N] [--flood-changes N]
//                  [--flood-pace-us US] [--after-changes N] [--quiet-changes N]
//                  [--quiet-pace-us US] [TINTPOST BAREWATCHER]
//
// Per round: --changes changes --pace-us apart (a pace the watcher keeps up with), then
// --quiet-changes changes --quiet-pace-us apart (each one alone, after quiet), then --floods floods
// of --flood-changes changes --flood-pace-us apart (faster than a watcher takes them in), then
// --after-changes changes at the first pace again. Figures:
//   request   a change to the first conversion request that reaches the owner
//   value     a change to the bare client holding its text (from its own log)
//   painted   a change to the first damage of tintpost's window after it (XDamage); tintpost
//             shows at most one state a display frame, so of changes 2 ms apart only those
//             that fall at a frame's end are painted, late by design: the figure that compares
//             with the bare client's value is the isolated changes'
//   CPU       all threads' CPU per change of the paced changes, with the X server's beside it
//   switches  context switches per change, all threads
//   flood     resident memory gained over the floods, and the CPU per change afterwards as a
//             multiple of the CPU per change before them
// A thread's CPU and switches are remembered by its id from one look (every 100 ms) to the
// next, so a thread that ends keeps what it had.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "BenchProcess.h"

using bench::Median;
using bench::Quantile;
using bench::RssMb;
using bench::Spawn;
using bench::Stop;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

std::int64_t NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// CPU and context switches of all of a process's threads, ended ones included (see above).
class CThreadTotals {
public:
    explicit CThreadTotals(pid_t pid) : m_pid(pid) {}
    void Look() {
        std::error_code ec;
        for (const auto& task :
             fs::directory_iterator("/proc/" + std::to_string(m_pid) + "/task", ec)) {
            const pid_t tid = std::atoi(task.path().filename().c_str());
            SThread t;
            std::ifstream sched(task.path() / "schedstat");
            if (!(sched >> t.ns)) continue;
            std::ifstream status(task.path() / "status");
            std::string line;
            while (std::getline(status, line)) {
                if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                    line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                    t.switches += std::atoll(line.c_str() + line.find(':') + 1);
            }
            std::ifstream comm(task.path() / "comm");
            std::getline(comm, t.name);
            m_threads[tid] = t;
        }
    }
    std::int64_t Ns() const {
        std::int64_t sum = 0;
        for (const auto& [tid, t] : m_threads) sum += t.ns;
        return sum;
    }
    // CPU in nanoseconds by thread name ("Thread (pooled)" for all of Qt's pooled threads).
    std::map<std::string, std::int64_t> NsByName() const {
        std::map<std::string, std::int64_t> byName;
        for (const auto& [tid, t] : m_threads) byName[t.name] += t.ns;
        return byName;
    }
    std::int64_t Switches() const {
        std::int64_t sum = 0;
        for (const auto& [tid, t] : m_threads) sum += t.switches;
        return sum;
    }

private:
    struct SThread {
        std::int64_t ns = 0;
        std::int64_t switches = 0;
        std::string name;
    };
    pid_t m_pid;
    std::map<pid_t, SThread> m_threads;
};

struct SOptions {
    int rounds = 5;
    int changes = 10'000;
    int paceUs = 2'000;
    int floods = 3;
    int floodChanges = 100'000;
    int floodPaceUs = 300;
    int afterChanges = 2'000;
    int quietChanges = 150;
    int quietPaceUs = 40'000;
};

// What one round of one watcher gives.
struct SRound {
    double requestMs = 0, valueMs = 0, paintedMs = 0;
    double landed = 0;  // share of the paced changes whose value or paint was seen
    // The same of the isolated changes.
    double quietRequestMs = 0, quietValueMs = 0, quietPaintedMs = 0, quietLanded = 0;
    double cpuUs = 0, serverUs = 0, switches = 0;
    double rssGainMb = 0, afterFloods = 0;
    std::map<std::string, double> threadUs;  // CPU per change of the paced changes, by thread
};

// The owner side: this program's connection, its two windows that take the clipboard in turn,
// and the damage watch of the watcher's window.
class COwner {
public:
    explicit COwner(xcb_connection_t* c) : m_c(c) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        m_root = screen->root;
        for (xcb_window_t& w : m_windows) {
            w = xcb_generate_id(c);
            xcb_create_window(c, XCB_COPY_FROM_PARENT, w, m_root, 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        }
        m_clipboard = Atom("CLIPBOARD");
        m_utf8 = Atom("UTF8_STRING");
        m_targets = Atom("TARGETS");
        std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
        m_damageEvent = damage && damage->present ? damage->first_event + XCB_DAMAGE_NOTIFY : 0;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
    }

    xcb_atom_t Atom(const char* name) {
        auto* r = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(r);
        return atom;
    }

    // Waits for the first top-level map; gives the window or 0.
    xcb_window_t WaitForMap(std::chrono::seconds timeout) {
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t* ev = xcb_poll_for_event(m_c)) {
                xcb_window_t mapped = 0;
                if ((ev->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                    const auto* m = reinterpret_cast<xcb_map_notify_event_t*>(ev);
                    if (!m->override_redirect) mapped = m->window;
                }
                std::free(ev);
                if (mapped) return mapped;
            }
            pollfd p{xcb_get_file_descriptor(m_c), POLLIN, 0};
            poll(&p, 1, 50);
        }
        return 0;
    }

    void WatchDamage(xcb_window_t window) {
        if (!m_damageEvent) return;
        m_damage = xcb_generate_id(m_c);
        xcb_damage_create(m_c, m_damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_flush(m_c);
    }
    void EndDamage() {
        if (m_damage) xcb_damage_destroy(m_c, m_damage);
        m_damage = 0;
        xcb_flush(m_c);
    }

    // Changes the clipboard until a watcher asks for it; false when none does in time.
    bool WarmUp() {
        m_requested = false;
        for (int i = 0; i < 200 && !m_requested; ++i) {
            Change(0x010203 + i, false);
            Serve(NowNs() + 50'000'000);
        }
        Serve(NowNs() + 500'000'000);
        return m_requested;
    }

    // count changes paceUs apart, each with a text of its own; records their times when record.
    void Changes(int count, int paceUs, std::uint32_t base, bool record) {
        m_record = record;
        if (record) {
            m_changeNs.assign(count, 0);
            m_requestNs.assign(count, 0);
            m_damageNs.assign(count, 0);
            m_index.clear();
        }
        const std::int64_t start = NowNs();
        for (int i = 0; i < count; ++i) {
            Serve(start + static_cast<std::int64_t>(i) * paceUs * 1000);
            m_current = i;
            Change(base + static_cast<std::uint32_t>(i), record);
        }
        Serve(NowNs() + 300'000'000);
        m_record = false;
    }

    // Handles what comes until the deadline, looking at the watched processes every 100 ms.
    void Serve(std::int64_t deadlineNs) {
        for (;;) {
            while (xcb_generic_event_t* ev = xcb_poll_for_event(m_c)) {
                Handle(ev);
                std::free(ev);
            }
            const std::int64_t now = NowNs();
            if (now - m_lastLook > 100'000'000) {
                for (CThreadTotals* t : m_looked) t->Look();
                m_lastLook = now;
            }
            if (now >= deadlineNs) return;
            const std::int64_t left = std::min<std::int64_t>(deadlineNs - now, 100'000'000);
            timespec ts{static_cast<time_t>(left / 1'000'000'000),
                        static_cast<long>(left % 1'000'000'000)};
            pollfd p{xcb_get_file_descriptor(m_c), POLLIN, 0};
            ppoll(&p, 1, &ts, nullptr);
        }
    }

    std::vector<CThreadTotals*> m_looked;
    std::vector<std::int64_t> m_changeNs, m_requestNs, m_damageNs;
    std::unordered_map<std::string, int> m_index;  // text of a recorded change -> its number
    bool m_requested = false;

private:
    static std::string Text(std::uint32_t code) {
        char text[16];
        std::snprintf(text, sizeof text, "#%06X", code & 0xffffff);
        return text;
    }

    void Change(std::uint32_t code, bool record) {
        m_text = Text(code);
        xcb_set_selection_owner(m_c, m_windows[m_flip ^= 1], m_clipboard, XCB_CURRENT_TIME);
        xcb_flush(m_c);
        if (record) {
            m_changeNs[m_current] = NowNs();
            m_index[m_text] = m_current;
        }
    }

    void Handle(xcb_generic_event_t* ev) {
        const std::uint8_t type = ev->response_type & 0x7f;
        if (type == XCB_SELECTION_REQUEST) {
            const auto& r = *reinterpret_cast<xcb_selection_request_event_t*>(ev);
            m_requested = true;
            if (m_record && !m_requestNs[m_current]) m_requestNs[m_current] = NowNs();
            const xcb_atom_t property = r.property ? r.property : r.target;
            xcb_atom_t answered = property;
            if (r.target == m_targets) {
                const xcb_atom_t targets[] = {m_targets, m_utf8};
                xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, r.requestor, property,
                                    XCB_ATOM_ATOM, 32, 2, targets);
            } else if (r.target == m_utf8 || r.target == XCB_ATOM_STRING) {
                xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, r.requestor, property, r.target, 8,
                                    static_cast<std::uint32_t>(m_text.size()), m_text.data());
            } else {
                answered = XCB_ATOM_NONE;
            }
            xcb_selection_notify_event_t n{};
            n.response_type = XCB_SELECTION_NOTIFY;
            n.time = r.time;
            n.requestor = r.requestor;
            n.selection = r.selection;
            n.target = r.target;
            n.property = answered;
            xcb_send_event(m_c, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&n));
            xcb_flush(m_c);
        } else if (m_damageEvent && type == m_damageEvent) {
            if (m_record && !m_damageNs[m_current] && m_changeNs[m_current])
                m_damageNs[m_current] = NowNs();
            xcb_damage_subtract(m_c, m_damage, XCB_NONE, XCB_NONE);
            xcb_flush(m_c);
        }
    }

    xcb_connection_t* m_c;
    xcb_window_t m_root = 0;
    xcb_window_t m_windows[2] = {};
    int m_flip = 0;
    xcb_atom_t m_clipboard = 0, m_utf8 = 0, m_targets = 0;
    std::uint8_t m_damageEvent = 0;
    xcb_damage_damage_t m_damage = 0;
    bool m_record = false;
    int m_current = 0;
    std::string m_text;
    std::int64_t m_lastLook = 0;
};

double MedianMs(const std::vector<std::int64_t>& from, const std::vector<std::int64_t>& to,
                double* landed) {
    std::vector<double> v;
    for (std::size_t i = 0; i < from.size() && i < to.size(); ++i) {
        if (from[i] && to[i] && to[i] >= from[i])
            v.push_back(static_cast<double>(to[i] - from[i]) / 1e6);
    }
    if (landed)
        *landed =
            from.empty() ? 0 : static_cast<double>(v.size()) / static_cast<double>(from.size());
    return Median(v);
}

std::optional<SRound> RunRound(COwner& owner, const SOptions& o, bool bare,
                               const std::string& program, const std::vector<std::string>& env,
                               pid_t xvfb, int round) {
    const fs::path dir =
        fs::temp_directory_path() / ("clipboardbench-" + std::to_string(getpid()) + "-" +
                                     std::to_string(round) + (bare ? "b" : "t"));
    fs::create_directories(dir / "config" / "Tintpost");
    fs::create_directories(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    std::ofstream(dir / "config" / "Tintpost" / "settings") << "Minimize=0\n";
    std::vector<std::string> e = env;
    e.push_back("HOME=" + dir.string());
    e.push_back("XDG_CONFIG_HOME=" + (dir / "config").string());
    e.push_back("XDG_RUNTIME_DIR=" + (dir / "runtime").string());
    const std::string log = (dir / "values").string();

    const pid_t pid = bare ? Spawn({program, log}, e) : Spawn({program}, e);
    if (pid < 0) return std::nullopt;
    if (!bare) {
        const xcb_window_t window = owner.WaitForMap(std::chrono::seconds(20));
        if (!window) {
            Stop(pid);
            return std::nullopt;
        }
        owner.WatchDamage(window);
    }
    if (!owner.WarmUp()) {
        std::fprintf(stderr, "ClipboardBench: %s never asked for the clipboard\n", program.c_str());
        owner.EndDamage();
        Stop(pid);
        return std::nullopt;
    }

    SRound r;
    CThreadTotals watcher(pid), server(xvfb);
    owner.m_looked = {&watcher, &server};
    const std::uint32_t base = 0x100000 * static_cast<std::uint32_t>(round % 8 + 1);
    watcher.Look();
    server.Look();
    const std::int64_t ns0 = watcher.Ns(), sw0 = watcher.Switches(), x0 = server.Ns();
    const auto byName0 = watcher.NsByName();
    owner.Changes(o.changes, o.paceUs, base, true);
    watcher.Look();
    server.Look();
    for (const auto& [name, ns] : watcher.NsByName()) {
        const auto before = byName0.find(name);
        r.threadUs[name] =
            static_cast<double>(ns - (before == byName0.end() ? 0 : before->second)) / 1e3 /
            o.changes;
    }
    r.cpuUs = static_cast<double>(watcher.Ns() - ns0) / 1e3 / o.changes;
    r.switches = static_cast<double>(watcher.Switches() - sw0) / o.changes;
    r.serverUs = static_cast<double>(server.Ns() - x0) / 1e3 / o.changes;
    r.requestMs = MedianMs(owner.m_changeNs, owner.m_requestNs, nullptr);
    if (!bare) r.paintedMs = MedianMs(owner.m_changeNs, owner.m_damageNs, &r.landed);
    const auto changeNs = owner.m_changeNs;
    const auto index = owner.m_index;

    owner.Changes(o.quietChanges, o.quietPaceUs, base + 0xC0000, true);
    r.quietRequestMs = MedianMs(owner.m_changeNs, owner.m_requestNs, nullptr);
    if (!bare) r.quietPaintedMs = MedianMs(owner.m_changeNs, owner.m_damageNs, &r.quietLanded);
    const auto quietChangeNs = owner.m_changeNs;
    const auto quietIndex = owner.m_index;

    const double rss0 = RssMb(pid);
    for (int f = 0; f < o.floods; ++f) {
        owner.Changes(o.floodChanges, o.floodPaceUs,
                      base + 0x40000 + static_cast<std::uint32_t>(f) * 0x4000, false);
        owner.Serve(NowNs() + 1'000'000'000);
    }
    r.rssGainMb = RssMb(pid) - rss0;
    watcher.Look();
    const std::int64_t ns1 = watcher.Ns();
    owner.Changes(o.afterChanges, o.paceUs, base + 0x80000, false);
    watcher.Look();
    const double afterUs = static_cast<double>(watcher.Ns() - ns1) / 1e3 / o.afterChanges;
    r.afterFloods = r.cpuUs > 0 ? afterUs / r.cpuUs : 0;
    owner.m_looked.clear();
    owner.EndDamage();
    Stop(pid);

    if (bare) {
        std::vector<std::int64_t> valueNs(changeNs.size(), 0);
        std::vector<std::int64_t> quietValueNs(quietChangeNs.size(), 0);
        std::ifstream values(log);
        std::string line;
        while (std::getline(values, line)) {
            long long ns = 0;
            char text[16] = {};
            if (std::sscanf(line.c_str(), "%lld %15s", &ns, text) != 2) continue;
            if (const auto it = index.find(text); it != index.end() && !valueNs[it->second])
                valueNs[it->second] = ns;
            if (const auto it = quietIndex.find(text);
                it != quietIndex.end() && !quietValueNs[it->second])
                quietValueNs[it->second] = ns;
        }
        r.valueMs = MedianMs(changeNs, valueNs, &r.landed);
        r.quietValueMs = MedianMs(quietChangeNs, quietValueNs, &r.quietLanded);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    SOptions o;
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        int* value = a == "--rounds"          ? &o.rounds
                     : a == "--changes"       ? &o.changes
                     : a == "--pace-us"       ? &o.paceUs
                     : a == "--floods"        ? &o.floods
                     : a == "--flood-changes" ? &o.floodChanges
                     : a == "--flood-pace-us" ? &o.floodPaceUs
                     : a == "--after-changes" ? &o.afterChanges
                     : a == "--quiet-changes" ? &o.quietChanges
                     : a == "--quiet-pace-us" ? &o.quietPaceUs
                                              : nullptr;
        if (value && i + 1 < argc) {
            *value = std::max(a == "--floods" ? 0 : 1, std::atoi(argv[++i]));
        } else {
            programs.push_back(a);
        }
    }
    if (programs.size() < 2) programs = {TINTPOST_BIN, BAREWATCHER_BIN};

    const std::vector<std::string> baseEnv = bench::EnvironmentWithout(
        {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_", "XDG_", "HOME=", "DBUS_SESSION_BUS_ADDRESS="});
    const std::optional<bench::SXvfb> server = bench::StartXvfb(baseEnv);
    if (!server) {
        std::fprintf(stderr, "ClipboardBench: Xvfb did not start\n");
        return 1;
    }
    const pid_t xvfb = server->pid;
    const std::string& display = server->display;
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c)) {
        Stop(xvfb);
        return 1;
    }
    std::vector<std::string> env = baseEnv;
    env.push_back("DISPLAY=" + display);
    env.emplace_back("QT_QPA_PLATFORM=xcb");
    env.emplace_back("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent");

    COwner owner(c);
    std::vector<SRound> ours, bare;
    int failures = 0;
    for (int round = 0; round < o.rounds; ++round) {
        for (int b = 0; b < 2; ++b) {
            const auto r = RunRound(owner, o, b == 1, programs[b], env, xvfb, round);
            if (!r) {
                ++failures;
                continue;
            }
            (b ? bare : ours).push_back(*r);
            std::printf(
                "round %d %-8s request %.3f ms, %s %.3f ms (%.1f %% seen), CPU %.1f us, X server "
                "%.1f us, %.2f switches a change; floods: RSS %+.2f MB, a change then costs %.2f "
                "times\n",
                round + 1, b ? "bare" : "tintpost", r->requestMs, b ? "value" : "painted",
                b ? r->valueMs : r->paintedMs, r->landed * 100, r->cpuUs, r->serverUs, r->switches,
                r->rssGainMb, r->afterFloods);
            std::printf("        isolated changes: request %.3f ms, %s %.3f ms (%.1f %% seen)\n",
                        r->quietRequestMs, b ? "value" : "painted",
                        b ? r->quietValueMs : r->quietPaintedMs, r->quietLanded * 100);
            std::printf("        CPU per change by thread:");
            for (const auto& [name, us] : r->threadUs)
                std::printf(" %s %.1f us;", name.c_str(), us);
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    xcb_disconnect(c);
    Stop(xvfb);

    // Each figure: the medians of the rounds, their ratio, and the spread of the rounds' own
    // ratios (each round of tintpost beside the bare client's round right after it).
    const auto row = [&](const char* what, auto ourField, auto bareField, const char* unit) {
        std::vector<double> a, b, ratios;
        for (const SRound& r : ours) a.push_back(ourField(r));
        for (const SRound& r : bare) b.push_back(bareField(r));
        for (std::size_t i = 0; i < std::min(ours.size(), bare.size()); ++i) {
            if (bareField(bare[i]) > 0) ratios.push_back(ourField(ours[i]) / bareField(bare[i]));
        }
        std::printf("%-34s %10.3f %10.3f %-3s %7.2f   (rounds %.2f - %.2f)\n", what, Median(a),
                    Median(b), unit, Median(b) > 0 ? Median(a) / Median(b) : 0, Quantile(ratios, 0),
                    Quantile(ratios, 1));
    };
    std::printf("\n%-34s %10s %10s %-3s %7s\n", "figure (medians of rounds)", "tintpost", "bare",
                "", "ratio");
    row(
        "change -> request / bare's value", [](const SRound& r) { return r.requestMs; },
        [](const SRound& r) { return r.valueMs; }, "ms");
    row(
        "change -> request, both", [](const SRound& r) { return r.requestMs; },
        [](const SRound& r) { return r.requestMs; }, "ms");
    row(
        "change -> painted / bare's value", [](const SRound& r) { return r.paintedMs; },
        [](const SRound& r) { return r.valueMs; }, "ms");
    row(
        "isolated change -> painted / value", [](const SRound& r) { return r.quietPaintedMs; },
        [](const SRound& r) { return r.quietValueMs; }, "ms");
    row(
        "isolated change -> request, both", [](const SRound& r) { return r.quietRequestMs; },
        [](const SRound& r) { return r.quietRequestMs; }, "ms");
    row(
        "CPU per change, all threads", [](const SRound& r) { return r.cpuUs; },
        [](const SRound& r) { return r.cpuUs; }, "us");
    row(
        "X server's CPU per change", [](const SRound& r) { return r.serverUs; },
        [](const SRound& r) { return r.serverUs; }, "us");
    row(
        "context switches per change", [](const SRound& r) { return r.switches; },
        [](const SRound& r) { return r.switches; }, "");
    // Memory gained is near nothing for a client that keeps nothing, so a ratio would say
    // nothing: the row gives the medians and the range of the program's rounds.
    std::vector<double> gained, bareGained;
    for (const SRound& r : ours) gained.push_back(r.rssGainMb);
    for (const SRound& r : bare) bareGained.push_back(r.rssGainMb);
    std::printf("%-34s %10.3f %10.3f %-3s %7s   (rounds %.2f - %.2f MB)\n",
                "RSS gained over the floods", Median(gained), Median(bareGained), "MB", "",
                Quantile(gained, 0), Quantile(gained, 1));
    row(
        "a change after floods / before", [](const SRound& r) { return r.afterFloods; },
        [](const SRound& r) { return r.afterFloods; }, "x");
    return failures ? 1 : 0;
}
