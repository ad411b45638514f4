// Colour intake cost: the slot table's insertion, the notice decision, and a whole clipboard
// change through the main window (offscreen) until its slots and editor hold the value; the
// labels, buttons and paints follow at most once a display frame, outside what is timed here.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <cstdlib>

#include "app/DesktopServices.h"
#include "app/TintpostApp.h"
#include "colour/ClipboardExchange.h"
#include "mainwnd/MainDlg.h"

namespace {

// The mask keeps the number to six hex digits, so "#", the digits and the terminator exactly fill
// the 8 bytes: 1 gives "#000001".
std::string Colour(unsigned i) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06X", i & 0xFFFFFFu);
    return buf;
}

void BM_InsertValue(benchmark::State& state) {
    colour::CSlotTable table;
    table.LoadDefaultSlots();
    table.At(3).locked = true;
    unsigned i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(table.InsertValue(Colour(++i)));
}
BENCHMARK(BM_InsertValue);

// The notice path never calls PutText. The class satisfies the exchange's constructor, and its
// text field holds the input for each notice.
class MemoryClipboard : public colour::IClipboard {
public:
    std::string text;
    bool PutText(std::string_view t) override {
        text = t;
        return true;
    }
};

void BM_ClipboardNotice(benchmark::State& state) {
    colour::CSlotTable table;
    table.LoadDefaultSlots();
    MemoryClipboard clipboard;
    colour::CClipboardExchange exchange(table, clipboard);
    // The exchange discards its first notice, so that one is spent here; otherwise the first timed
    // pass would skip the insertion.
    exchange.OnClipboardNotice({});
    unsigned i = 0;
    for (auto _ : state) {
        clipboard.text = Colour(++i);
        benchmark::DoNotOptimize(exchange.OnClipboardNotice(clipboard.text));
    }
}
BENCHMARK(BM_ClipboardNotice);

void BM_MainWindowClipboardChange(benchmark::State& state) {
    SDesktopServices desktop;
    CTintpostApp app(desktop.Services());
    app.MainWnd().show();
    QClipboard* clipboard = QGuiApplication::clipboard();
    unsigned i = 0;
    // No event loop runs between passes, so the time covers only what setText sets off before it
    // returns, not work left queued.
    for (auto _ : state) clipboard->setText(QString::fromStdString(Colour(++i)));
}
BENCHMARK(BM_MainWindowClipboardChange);

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which reads the variable when constructed. The final 0 keeps
    // a platform the caller has already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
