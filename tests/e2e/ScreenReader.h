#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/Helpers.h"

namespace e2e {

class ChildProcess;
class XServer;

// Orca, the screen reader, on the test's accessibility bus (XServer::StartAccessibilityBus).
// Speech has no synthesiser to reach here; what Orca would say it writes into its debug file,
// one "SPEECH OUTPUT" line an utterance. Python buffers a file in blocks but a terminal by
// lines, so the debug file is a pseudo-terminal that a thread of the test drains: each
// utterance can be read as soon as Orca has said it. TINTPOST_KEEP_ORCA_DEBUG names a file
// that Stop writes the whole debug output to, for a look at why something went unsaid.
class ScreenReader {
public:
    explicit ScreenReader(XServer& x) : m_x(x) {}
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;
    ~ScreenReader();

    // Starts Orca with the settings it writes on a first start in the test's fresh home, and
    // waits until it has said that it is on; false if it does not get there.
    bool Start();
    // What Orca has said since Start, one utterance each, without its own start and end.
    std::vector<std::string> Speech() const;
    // Once Orca has said something that holds text, what it said; else false after timeout.
    bool WaitForSpeech(const std::string& text, std::chrono::milliseconds timeout = 10s) const;
    // Ends Orca and gives all it said.
    std::vector<std::string> Stop();

    // Whether some utterance holds text.
    static bool Said(const std::vector<std::string>& speech, const std::string& text);
    // The utterances joined, one a line, for a failure's message.
    static std::string Transcript(const std::vector<std::string>& speech);

private:
    void Drain(int terminal);
    void EndDrain();

    XServer& m_x;
    ChildProcess* m_orca = nullptr;
    int m_terminal = -1;  // the pseudo-terminal's controlling side
    int m_side = -1;      // the side Orca writes to
    std::thread m_drain;
    mutable std::mutex m_lock;
    std::string m_debug;  // all Orca wrote, guarded by m_lock
};

}  // namespace e2e
