#pragma once

#include <vector>

#include "e2e/Helpers.h"

struct xcb_connection_t;

namespace e2e {

class XServer;

// Records every top-level window that is mapped from its making on, for windows that no window
// manager reparents (a test without one).
class MapRecorder {
public:
    explicit MapRecorder(const XServer& x);
    ~MapRecorder();
    MapRecorder(const MapRecorder&) = delete;
    MapRecorder& operator=(const MapRecorder&) = delete;

    // Whether window has been mapped since the recorder was made (reads what has come so far).
    bool SawMapped(WindowId window);

private:
    ::xcb_connection_t* m_connection = nullptr;
    std::vector<WindowId> m_mapped;
};

}  // namespace e2e
