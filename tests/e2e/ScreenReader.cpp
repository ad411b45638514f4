#include "e2e/ScreenReader.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e/ChildProcess.h"
#include "e2e/XServer.h"

namespace e2e {
namespace {

constexpr std::string_view kSpeech = " - SPEECH OUTPUT: '";
// What follows each utterance: the quote that ends it, then the voice's settings.
constexpr std::string_view kVoice = "{'established'";
constexpr std::string_view kOn = "Screen reader on.";
constexpr std::string_view kOff = "Screen reader off.";

std::vector<std::string> UtterancesIn(const std::string& debug) {
    std::vector<std::string> said;
    std::istringstream lines(debug);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find(kSpeech);
        if (at == std::string::npos) continue;
        // An utterance with a line break in it goes on over the next lines.
        std::string text = line.substr(at + kSpeech.size());
        std::string more;
        while (text.find(kVoice) == std::string::npos && std::getline(lines, more))
            text += "\n" + more;
        const std::size_t end = text.rfind(kVoice);
        if (end == std::string::npos) break;  // not all written yet
        text.resize(end);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\'')) text.pop_back();
        if (text != kOn && text != kOff) said.push_back(text);
    }
    return said;
}

}  // namespace

ScreenReader::~ScreenReader() {
    if (m_orca) m_orca->Stop();
    EndDrain();
}

bool ScreenReader::Start() {
    if (m_orca) Stop();
    m_terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_terminal < 0 || grantpt(m_terminal) != 0 || unlockpt(m_terminal) != 0) return false;
    const char* name = ptsname(m_terminal);
    if (!name) return false;
    const std::string terminal = name;
    // Bytes as written: no echo, no line ending turned into two.
    // Our own hold of Orca's side keeps the terminal from hanging up before Orca opens it and
    // after it ends.
    m_side = open(terminal.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_side < 0) return false;
    termios raw{};
    tcgetattr(m_side, &raw);
    cfmakeraw(&raw);
    tcsetattr(m_side, TCSANOW, &raw);
    {
        const std::lock_guard lock(m_lock);
        m_debug.clear();
    }
    m_drain = std::thread([this, fd = m_terminal] { Drain(fd); });
    // Orca refuses to start while any other Orca of the same user runs, on whatever display,
    // and asks pgrep which do; the pgrep it finds first answers for this display alone.
    const std::filesystem::path shim = m_x.Home().Root() / "orca-path";
    std::filesystem::create_directories(shim);
    {
        std::ofstream pgrep(shim / "pgrep");
        pgrep << "#!/bin/sh\n"
                 "for pid in $(/usr/bin/pgrep \"$@\"); do\n"
                 "  tr '\\0' '\\n' </proc/$pid/environ 2>/dev/null | grep -qx \"DISPLAY=$DISPLAY\" "
                 "&& echo $pid\n"
                 "done\n"
                 "exit 0\n";
    }
    std::filesystem::permissions(shim / "pgrep", std::filesystem::perms::owner_all);
    m_orca = &m_x.StartClient(
        {"env", "PATH=" + shim.string() + ":" + SearchPath(), "orca", "--debug-file=" + terminal},
        "orca");
    return m_orca->WaitUntilReady(
        [&] {
            const std::lock_guard lock(m_lock);
            return m_debug.find(kOn) != std::string::npos;
        },
        30s);
}

void ScreenReader::Drain(int terminal) {
    char buffer[65536];
    for (;;) {
        {
            const std::lock_guard lock(m_lock);
            if (m_terminal < 0) return;
        }
        pollfd p{terminal, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0 || !(p.revents & POLLIN)) continue;
        const ssize_t n = read(terminal, buffer, sizeof buffer);
        if (n <= 0) continue;
        const std::lock_guard lock(m_lock);
        m_debug.append(buffer, static_cast<std::size_t>(n));
    }
}

void ScreenReader::EndDrain() {
    int terminal = -1;
    {
        const std::lock_guard lock(m_lock);
        terminal = m_terminal;
        m_terminal = -1;
    }
    if (m_drain.joinable()) m_drain.join();
    if (terminal >= 0) close(terminal);
    if (m_side >= 0) close(m_side);
    m_side = -1;
}

std::vector<std::string> ScreenReader::Speech() const {
    const std::lock_guard lock(m_lock);
    return UtterancesIn(m_debug);
}

bool ScreenReader::WaitForSpeech(const std::string& text, std::chrono::milliseconds timeout) const {
    return WaitUntil([&] { return Said(Speech(), text); }, timeout, 50ms);
}

std::vector<std::string> ScreenReader::Stop() {
    if (!m_orca) return Speech();
    // Orca ends on SIGTERM through its own shutdown, which takes it a few seconds, longer than
    // ChildProcess::Stop waits.
    ::kill(m_orca->Pid(), SIGTERM);
    m_orca->Wait(20s);
    m_orca->Stop();
    m_orca = nullptr;
    EndDrain();
    if (const char* keep = getenv("TINTPOST_KEEP_ORCA_DEBUG")) {
        const std::lock_guard lock(m_lock);
        FILE* f = fopen(keep, "w");
        if (f) {
            fwrite(m_debug.data(), 1, m_debug.size(), f);
            fclose(f);
        }
    }
    return Speech();
}

bool ScreenReader::Said(const std::vector<std::string>& speech, const std::string& text) {
    for (const std::string& s : speech) {
        if (s.find(text) != std::string::npos) return true;
    }
    return false;
}

std::string ScreenReader::Transcript(const std::vector<std::string>& speech) {
    std::string all;
    for (const std::string& s : speech) all += "  " + s + "\n";
    return all;
}

}  // namespace e2e
