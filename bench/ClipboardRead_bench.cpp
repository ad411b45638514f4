// One clipboard read from another client, as the window does it on every change of the clipboard:
// a colour and a long text held by xclip, from the request to the answer handled in the event
// loop. Needs an X display (an Xvfb will do) and xclip; without them it reports an error instead
// of numbers.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <cstdlib>
#include <optional>
#include <string>

#include "colour/ClipboardExchange.h"
#include "platform/x11/X11ClipboardReader.h"

namespace {

// xclip in the foreground holding text on CLIPBOARD until destroyed.
class XclipOwner {
public:
    explicit XclipOwner(const std::string& text) {
        int in[2];
        if (pipe(in) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        // -quiet keeps xclip in the foreground but has it report every request.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        char arg0[] = "xclip", arg1[] = "-quiet", arg2[] = "-selection", arg3[] = "clipboard",
             arg4[] = "-i";
        char* argv[] = {arg0, arg1, arg2, arg3, arg4, nullptr};
        if (posix_spawnp(&m_pid, "xclip", &actions, nullptr, argv, environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = write(in[1], text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        close(in[1]);
    }
    ~XclipOwner() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool Started() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
};

std::string ReadText(CX11ClipboardReader& reader, std::size_t maxBytes) {
    std::optional<std::string> text;
    QEventLoop loop;
    reader.Read(CX11ClipboardReader::Selection::Clipboard, maxBytes, [&](std::string t) {
        text = std::move(t);
        loop.quit();
    });
    if (!text) loop.exec();
    return text.value_or("");
}

void ReadFromXclip(benchmark::State& state, const std::string& text) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY");
        return;
    }
    CX11ClipboardReader reader;
    XclipOwner owner(text);
    if (!owner.Started() || !reader.Available()) {
        state.SkipWithError("no xclip or no X server");
        return;
    }
    // As much as the colour code asks for on every change.
    const std::size_t limit = colour::kLongestClipboardLine;
    // xclip takes the selection only after it has read all of its input.
    const std::string expected = text.substr(0, limit + 1);
    for (int i = 0; i < 500 && ReadText(reader, limit) != expected; ++i) usleep(10'000);
    if (ReadText(reader, limit) != expected) {
        state.SkipWithError("xclip did not take the clipboard");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(ReadText(reader, limit));
}

void BM_ReadColour(benchmark::State& state) {
    ReadFromXclip(state, "#12AB34");
}
BENCHMARK(BM_ReadColour)->Unit(benchmark::kMicrosecond);

void BM_ReadLongText(benchmark::State& state) {
    ReadFromXclip(state, "#12AB34" + std::string(100'000, ' '));
}
BENCHMARK(BM_ReadLongText)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // the event loop that the answers arrive in
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
