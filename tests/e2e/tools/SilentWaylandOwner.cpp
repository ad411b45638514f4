// A Wayland clipboard owner that never finishes a transfer, for the tests of owners that
// misbehave: it sets the selection through data control, offering text, and of every request
// for it keeps the descriptor open for good, writing nothing, or with --write the text given
// and nothing after. Prints "owner" once the selection is its own and "asked" at each request.
//   SilentWaylandOwner [--write TEXT]
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ext-data-control-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

namespace {

struct SState {
    std::uint32_t seat = 0;
    std::uint32_t ext = 0;
    std::uint32_t wlr = 0;
    std::string written;
    std::vector<int> kept;
};

void OnGlobal(void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t) {
    auto& s = *static_cast<SState*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !s.seat) s.seat = name;
    if (std::strcmp(interface, ext_data_control_manager_v1_interface.name) == 0) s.ext = name;
    if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0) s.wlr = name;
}
void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistry{OnGlobal, OnGlobalRemove};

void OnSend(void* data, void*, const char*, int32_t fd) {
    auto& s = *static_cast<SState*>(data);
    std::puts("asked");
    std::fflush(stdout);
    if (!s.written.empty()) {
        [[maybe_unused]] const ssize_t n = write(fd, s.written.data(), s.written.size());
    }
    s.kept.push_back(fd);
}
void OnCancelled(void*, void*) {
    std::puts("cancelled");
    std::fflush(stdout);
}
// The source's events are the same in both protocols.
struct SSourceEvents {
    void (*send)(void*, void*, const char*, int32_t);
    void (*cancelled)(void*, void*);
};
const SSourceEvents kSource{OnSend, OnCancelled};

}  // namespace

int main(int argc, char** argv) {
    SState state;
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) state.written = argv[2];
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return 1;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, &state);
    wl_display_roundtrip(display);
    if (!state.seat || (!state.ext && !state.wlr)) {
        std::fprintf(stderr, "SilentWaylandOwner: no data control\n");
        return 1;
    }
    auto* seat =
        static_cast<wl_seat*>(wl_registry_bind(registry, state.seat, &wl_seat_interface, 1));
    const char* types[] = {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING"};
    if (state.ext) {
        auto* manager = static_cast<ext_data_control_manager_v1*>(
            wl_registry_bind(registry, state.ext, &ext_data_control_manager_v1_interface, 1));
        auto* device = ext_data_control_manager_v1_get_data_device(manager, seat);
        auto* source = ext_data_control_manager_v1_create_data_source(manager);
        wl_proxy_add_listener(
            reinterpret_cast<wl_proxy*>(source),
            reinterpret_cast<void (**)(void)>(const_cast<SSourceEvents*>(&kSource)), &state);
        for (const char* type : types) ext_data_control_source_v1_offer(source, type);
        ext_data_control_device_v1_set_selection(device, source);
    } else {
        auto* manager = static_cast<zwlr_data_control_manager_v1*>(
            wl_registry_bind(registry, state.wlr, &zwlr_data_control_manager_v1_interface, 1));
        auto* device = zwlr_data_control_manager_v1_get_data_device(manager, seat);
        auto* source = zwlr_data_control_manager_v1_create_data_source(manager);
        wl_proxy_add_listener(
            reinterpret_cast<wl_proxy*>(source),
            reinterpret_cast<void (**)(void)>(const_cast<SSourceEvents*>(&kSource)), &state);
        for (const char* type : types) zwlr_data_control_source_v1_offer(source, type);
        zwlr_data_control_device_v1_set_selection(device, source);
    }
    wl_display_roundtrip(display);
    std::puts("owner");
    std::fflush(stdout);
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}
