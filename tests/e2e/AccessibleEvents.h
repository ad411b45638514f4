#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

class ChildProcess;
class XServer;

// One event a program sent over AT-SPI, as a screen reader receives it.
struct AccessibleEvent {
    std::string type;  // "object:text-changed:insert", "object:state-changed:focused", ...
    std::string role;  // of its source
    std::string name;  // of its source, when it was received
    std::string data;  // the text it carries, if any
};

// Every event a program sends on the test's accessibility bus from Start on, received by the
// python reader in tools/ as a screen reader receives them.
class AccessibleEvents {
public:
    AccessibleEvents(XServer& x, pid_t program) : m_x(x), m_pid(program) {}

    // Once the listener is registered; false when it does not get there.
    bool Start();
    std::vector<AccessibleEvent> Received() const;

private:
    XServer& m_x;
    pid_t m_pid;
    ChildProcess* m_listener = nullptr;
};

}  // namespace e2e
