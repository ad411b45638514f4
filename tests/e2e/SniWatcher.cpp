/*
 * Runs the SniHost tool in two ways: one long-lived "watch" process acts as the watcher, and each
 * question is a separate short run of the same tool that goes through Run. Start has to come
 * first, since the questions need a watcher to answer them.
 */
#include "e2e/SniWatcher.h"

#include <sstream>

#include "e2e/XServer.h"

namespace e2e {

bool SniWatcher::Start() {
    m_process = &m_x.StartClient({TINTPOST_SNI_HOST, "watch"}, "sni-host");
    // Ready means that the query succeeds, even when it lists no items.
    return m_process->WaitUntilReady([&] { return Run({"items"}).Ok(); }, 10s);
}

void SniWatcher::Stop() {
    if (m_process) m_process->Stop();
    m_process = nullptr;
}

bool SniWatcher::Running() const {
    return m_process && m_process->Running();
}

RunResult SniWatcher::Run(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{TINTPOST_SNI_HOST};
    argv.insert(argv.end(), args.begin(), args.end());
    return m_x.RunClient(argv);
}

std::vector<std::string> SniWatcher::Items() const {
    std::vector<std::string> items;
    std::istringstream in(Run({"items"}).out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) items.push_back(line);
    return items;
}

std::string SniWatcher::WaitForItem(std::chrono::milliseconds timeout) const {
    std::vector<std::string> items;
    // A timeout can leave none or several in items, so the size is checked again: two items give
    // an empty string.
    WaitUntil([&] { return (items = Items()).size() == 1; }, timeout);
    return items.size() == 1 ? items.front() : std::string();
}

RunResult SniWatcher::Ask(const std::string& verb, const std::string& item,
                          const std::string& more) const {
    std::vector<std::string> args{verb, item};
    if (!more.empty()) args.push_back(more);
    return Run(args);
}

}  // namespace e2e
