#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "e2e/ChildProcess.h"
#include "e2e/Helpers.h"

namespace e2e {

class XServer;

// The tests' own StatusNotifierItem watcher and host (tools/SniHost) on the session bus of a
// server, started when a test wants one (after the program, as a panel that comes late), and a
// host's questions to the items on it.
class SniWatcher {
public:
    explicit SniWatcher(XServer& x) : m_x(x) {}

    // Starts the watcher and waits until it answers.
    bool Start();
    // Ends it, as a panel that quits; its items go with it.
    void Stop();
    bool Running() const;

    // The registered items, "SERVICE/PATH" each.
    std::vector<std::string> Items() const;
    // The one item there is, once there is exactly one; empty when none comes in time.
    std::string WaitForItem(std::chrono::milliseconds timeout = 10s) const;
    // SniHost VERB ITEM [MORE]: what a host does with an item.
    RunResult Ask(const std::string& verb, const std::string& item,
                  const std::string& more = {}) const;

private:
    RunResult Run(const std::vector<std::string>& args) const;

    XServer& m_x;
    ChildProcess* m_process = nullptr;
};

}  // namespace e2e
