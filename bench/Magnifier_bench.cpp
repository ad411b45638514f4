// The picker's tick: our own work per tick with a screen that costs nothing (moving pointer,
// new colour every time, and a still pointer), and, when an X display is there, what reading
// the magnified square from the real root window costs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>

#include "controls/FlatToggleButton.h"
#include "picker/PickerDlg.h"
#include "platform/DirectPainter.h"
#include "platform/freedesktop/SettingsStore.h"
#include "platform/x11/X11Screen.h"

namespace {

class FreeScreen : public IScreen {
public:
    QPoint CursorPos() override { return pointer; }
    void SetCursorPos(QPoint p) override { pointer = p; }
    bool ReadRect(const QRect& r, QImage& into) override {
        if (into.size() != r.size()) into = QImage(r.size(), QImage::Format_RGB32);
        into.setPixel(r.width() / 2, r.height() / 2, qRgb(0, 0, ++shade));
        return true;
    }
    QPoint pointer;
    int shade = 0;
};

class FreeGrab : public IInputGrab {
public:
    bool Begin(InputGrabHandlers) override { return active = true; }
    void End() override { active = false; }
    bool IsActive() const override { return active; }
    bool active = false;
};

// No pick ends here: nothing is told.
class NoOwner : public IPickerOwner {
public:
    void OnToggleClicked(int) override {}
    void OnPickedColor(colour::PackedColor) override {}
    void OnPickRefused(int) override {}
    void OnToggleMain() override {}
    void OnShowCopyMenu(QPoint, bool) override {}
};

struct Picking {
    NoOwner owner;
    FreeScreen screen;
    FreeGrab grab;
    CSettingsStore settings;
    CPickerDlg dlg{owner, screen, grab, settings};
    Picking() {
        dlg.Create();
        dlg.findChild<CFlatToggleButton*>(QStringLiteral("ctl%1").arg(IDC_PICK))->SetLatched(1);
        dlg.OnPickSwitch();
    }
};

void BM_TickMovedNewColour(benchmark::State& state) {
    Picking p;
    int x = 0;
    for (auto _ : state) {
        p.screen.pointer = QPoint(100 + (++x & 1), 100);
        p.dlg.OnMagnifierTick();
    }
    // Let the queued repaints run outside the measurement.
    QCoreApplication::processEvents();
}
BENCHMARK(BM_TickMovedNewColour);

void BM_TickStillPointer(benchmark::State& state) {
    Picking p;
    p.screen.pointer = QPoint(100, 100);
    for (auto _ : state) p.dlg.OnMagnifierTick();
}
BENCHMARK(BM_TickStillPointer);

// A new colour on the pick button's face, painted and handed to a direct painter that takes it.
// Every caption is one the button has not shown before, so none comes from its kept faces.
void BM_LiveCaption(benchmark::State& state) {
    struct TakingPainter : IDirectPainter {
        bool Put(const QWidget&, const QImage& image) override {
            benchmark::DoNotOptimize(image.constBits());
            return true;
        }
    } painter;
    CFlatToggleButton button;
    button.resize(64, 20);
    button.SetLatched(1);
    button.SetDirectPainter(&painter);
    button.show();
    int shade = 0;
    for (auto _ : state)
        button.ShowLiveCaption(QString::asprintf("#%06X", (shade += 0x10101) & 0xFFFFFF));
    QCoreApplication::processEvents();
}
BENCHMARK(BM_LiveCaption);

// The square a swatch of the usual size reads: 12 x 12 pixels.
void BM_X11ReadRect(benchmark::State& state) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        state.SkipWithError("no X display");
        return;
    }
    X11Screen screen;
    QImage image;
    for (auto _ : state) benchmark::DoNotOptimize(screen.ReadRect(QRect(100, 100, 12, 12), image));
}
BENCHMARK(BM_X11ReadRect);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The picker saves its position when it goes; keep that away from the user's settings.
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
