// The floating picker window's picking cycle, with a screen and an input grab of our own making:
// what a tick reads, when the caption changes, what a pick sends, and how a refused grab or an
// arrow key is handled.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <map>
#include <mutex>
#include <vector>

#include "controls/FlatToggleButton.h"
#include "dialogkit/DialogTemplate.h"
#include "gui/Fakes.h"
#include "picker/PickerDlg.h"
#include "picker/PickerOwner.h"
#include "picker/PickerSwatch.h"
#include "platform/InputGrab.h"
#include "platform/PackedColor.h"
#include "platform/freedesktop/SettingsStore.h"
#include "res/DialogTemplates.h"
#include "res/Strings.h"

namespace {

// Stands in for the main window: answers the pick button as it does and records the rest.
class MainWndStub : public IPickerOwner {
public:
    enum class Call { PickedColor, PickRefused, ToggleMain, ShowCopyMenu };
    struct Message {
        Call call;
        unsigned value;  // the colour picked, the string id of a refusal
    };
    void OnToggleClicked(int id) override {
        if (id == IDC_PICK && picker) picker->OnPickSwitch();
    }
    void OnPickedColor(colour::PackedColor packed) override {
        received.push_back({Call::PickedColor, packed});
    }
    void OnPickRefused(int textId) override {
        received.push_back({Call::PickRefused, static_cast<unsigned>(textId)});
    }
    void OnToggleMain() override { received.push_back({Call::ToggleMain, 0}); }
    void OnShowCopyMenu(QPoint, bool) override { received.push_back({Call::ShowCopyMenu, 0}); }
    CPickerDlg* picker = nullptr;
    std::vector<Message> received;
};

using Call = MainWndStub::Call;

class Picker : public ::testing::Test {
protected:
    void SetUp() override { Open(); }
    void TearDown() override { dlg.reset(); }

    // A fresh window over the same screen and grab.
    void Open() {
        dlg = std::make_unique<CPickerDlg>(main, screen, grab, settings);
        ASSERT_TRUE(dlg->Create());
        main.picker = dlg.get();
        dlg->show();
        button = dlg->findChild<CFlatToggleButton*>(QStringLiteral("ctl%1").arg(IDC_PICK));
        swatch = dlg->findChild<CPickerSwatch*>(QStringLiteral("ctl%1").arg(IDC_SWATCH));
        ASSERT_NE(button, nullptr);
        ASSERT_NE(swatch, nullptr);
    }

    void ClickPick() { QTest::mouseClick(button, Qt::LeftButton); }
    void StartPicking() {
        ClickPick();
        ASSERT_TRUE(dlg->IsPicking());
    }
    void MoveTo(QPoint p) {
        screen.pointer = p;
        dlg->OnMagnifierTick();
    }
    void Paint(QPoint p, QRgb c) { screen.pixels[{p.x(), p.y()}] = c; }

    FakeScreen screen;
    FakeGrab grab;
    CSettingsStore settings;
    MainWndStub main;
    std::unique_ptr<CPickerDlg> dlg;
    CFlatToggleButton* button = nullptr;
    CPickerSwatch* swatch = nullptr;
};

TEST_F(Picker, AStillPointerReadsNothingAndAMovedOneOnlyTheMagnifiedSquare) {
    StartPicking();
    MoveTo({100, 200});
    ASSERT_EQ(screen.reads, 1);
    const QSize s = swatch->size();
    EXPECT_EQ(screen.lastRead,
              QRect(100 - s.width() / 8, 200 - s.height() / 8, s.width() / 4, s.height() / 4));
    EXPECT_EQ(swatch->GetMode(), CPickerSwatch::Mode::Magnifier);

    Paint({100, 200}, qRgb(1, 2, 3));  // the screen changes, the pointer stays
    for (int i = 0; i < 3; ++i) dlg->OnMagnifierTick();
    EXPECT_EQ(screen.reads, 1);
    EXPECT_EQ(dlg->ColorText(), "");
}

// Takes the pictures meant for the screen, widget by widget, as the display would show them,
// from whichever thread; a widget's spot is the widget itself.
class RecordingPainter : public IDirectPainter {
public:
    bool Put(const QWidget& widget, const QImage& image) override {
        const std::lock_guard guard(lock);
        ++puts[&widget];
        shown[&widget] = image.copy();
        return true;
    }
    Spot SpotOf(const QWidget& widget) override {
        const std::lock_guard guard(lock);
        spots.push_back(&widget);
        return {static_cast<std::uint32_t>(spots.size()), QPoint(),
                widget.size() * widget.devicePixelRatio()};
    }
    bool PutAt(const Spot& spot, const QImage& image) override {
        const QWidget* widget = nullptr;
        {
            const std::lock_guard guard(lock);
            widget = spots.at(spot.window - 1);
            ++putsAt[widget];
        }
        return image.size() == spot.size && Put(*widget, image);
    }
    QImage Shown(const QWidget* widget) {
        const std::lock_guard guard(lock);
        return shown[widget].convertToFormat(QImage::Format_RGB32);
    }
    int Puts(const QWidget* widget) {
        const std::lock_guard guard(lock);
        return puts[widget];
    }
    int PutsAt(const QWidget* widget) {
        const std::lock_guard guard(lock);
        return putsAt[widget];
    }
    std::mutex lock;
    std::map<const QWidget*, int> puts;
    std::map<const QWidget*, int> putsAt;  // of puts, those made with a spot
    std::map<const QWidget*, QImage> shown;
    std::vector<const QWidget*> spots;
};

// What Qt paints of the widget.
QImage Painted(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Each screen pixel a crisp block four times its size, and two short segments through the
// middle inverted, so that the pixel where they cross shows its true colour; painted by Qt from
// the pixels read, or put straight onto the screen, the frame is the same.
TEST_F(Picker, TheMagnifierShowsCrispBlocksAndAnInvertedCrossOnEitherWay) {
    for (int y = 250; y < 350; ++y) {
        for (int x = 250; x < 350; ++x)
            Paint({x, y}, qRgb(x * 37 % 256, y * 53 % 256, (x ^ y) % 256));
    }
    const auto expected = [this] {
        QImage source(screen.lastRead.size(), QImage::Format_RGB32);
        for (int y = 0; y < source.height(); ++y) {
            for (int x = 0; x < source.width(); ++x)
                source.setPixel(x, y, screen.At(screen.lastRead.topLeft() + QPoint(x, y)));
        }
        QImage frame(swatch->size(), QImage::Format_RGB32);
        QPainter p(&frame);
        p.drawImage(frame.rect(), source);
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        const int c = frame.width() / 2;
        p.fillRect(QRect(c - 4, c, 8, 1), Qt::black);
        p.fillRect(QRect(c, c - 4, 1, 8), Qt::black);
        return frame;
    };
    const auto painted = [this] {
        return swatch->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };

    StartPicking();
    MoveTo({300, 300});
    ASSERT_EQ(swatch->size().width() % 4, 0) << "the usual swatch: whole blocks";
    EXPECT_EQ(painted(), expected());

    // Not four times the source: Qt's own scaling does it.
    swatch->resize(swatch->width() + 3, swatch->height() + 3);
    MoveTo({301, 300});
    EXPECT_EQ(painted(), expected());

    RecordingPainter painter;
    screen.direct = &painter;
    ASSERT_NO_FATAL_FAILURE(Open());
    StartPicking();
    MoveTo({299, 301});
    ASSERT_EQ(painter.puts[swatch], 1);
    EXPECT_EQ(painter.shown[swatch].convertToFormat(QImage::Format_RGB32), expected());
    EXPECT_EQ(painted(), expected()) << "what Qt paints after an expose";
    screen.direct = nullptr;
}

TEST_F(Picker, TheCaptionChangesOnlyWithTheColour) {
    Paint({10, 10}, qRgb(0x10, 0x20, 0x3a));
    Paint({11, 10}, qRgb(0x10, 0x20, 0x3a));
    Paint({12, 10}, qRgb(0xfe, 0x01, 0x80));
    StartPicking();
    MoveTo({10, 10});
    EXPECT_EQ(button->Caption(), "#10203A");
    EXPECT_EQ(dlg->LastColor(), 0x3A2010u);

    button->ShowLiveCaption(QStringLiteral("marker"));
    MoveTo({11, 10});
    EXPECT_EQ(screen.reads, 2) << "a new position is read even for the same colour";
    EXPECT_EQ(button->Caption(), "marker");

    MoveTo({12, 10});
    EXPECT_EQ(button->Caption(), "#FE0180");
}

// The caption changes at every move that changes the colour; put straight onto the screen, the
// face is the one Qt paints from the button's state.
TEST_F(Picker, TheCaptionGoesToTheScreenAsQtPaintsIt) {
    RecordingPainter painter;
    screen.direct = &painter;
    ASSERT_NO_FATAL_FAILURE(Open());
    Paint({10, 10}, qRgb(0x10, 0x20, 0x3a));
    Paint({11, 10}, qRgb(0x10, 0x20, 0x3a));
    StartPicking();
    const auto face = [this] {
        return button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage rest = face();
    MoveTo({10, 10});
    ASSERT_EQ(painter.puts[button], 1);
    EXPECT_EQ(painter.shown[button].convertToFormat(QImage::Format_RGB32), face());
    EXPECT_NE(face(), rest);
    MoveTo({11, 10});
    EXPECT_EQ(painter.puts[button], 1) << "the same colour";
    MoveTo({12, 10});
    EXPECT_EQ(painter.puts[button], 2) << "black";
    EXPECT_EQ(painter.shown[button].convertToFormat(QImage::Format_RGB32), face());
    grab.LeftPress();
    EXPECT_EQ(button->Caption(), QString::fromUtf8("取色"));
    screen.direct = nullptr;
}

// Where the grab reads on a thread of its own, that thread reads the pixels and puts the frames
// and the captions, the same as the GUI thread would; the click still ends the pick there.
TEST_F(Picker, WhereTheGrabReadsOnItsThreadTheFramesAndCaptionsComeFromThere) {
    RecordingPainter painter;
    screen.direct = &painter;
    grab.readsOnItsThread = true;
    ASSERT_NO_FATAL_FAILURE(Open());
    for (int y = 190; y < 210; ++y) {
        for (int x = 90; x < 110; ++x) Paint({x, y}, qRgb(x * 7 % 256, y * 11 % 256, 0x5a));
    }
    const auto shown = [&](const QWidget* w) { return painter.Shown(w); };
    const auto painted = Painted;

    // What the glyphs can't put together is left to the GUI thread, which draws it with Qt.
    const auto moveTo = [&](QPoint p) {
        grab.OnGrabThread(p);
        QCoreApplication::processEvents();
    };

    screen.pointer = {100, 200};
    StartPicking();
    EXPECT_TRUE(grab.ReadsOnItsThread());
    EXPECT_EQ(swatch->GetMode(), CPickerSwatch::Mode::Magnifier);
    ASSERT_EQ(screen.reads, 1) << "the first frame, as the thread starts";
    EXPECT_EQ(painter.putsAt[swatch], 1);
    EXPECT_EQ(painter.putsAt[button], 1) << "a caption put together on the grab's thread";
    EXPECT_EQ(shown(swatch), painted(swatch));
    EXPECT_EQ(shown(button), painted(button));

    const QImage first = shown(button);
    moveTo({101, 200});
    EXPECT_EQ(screen.reads, 2);
    EXPECT_EQ(shown(swatch), painted(swatch));
    EXPECT_EQ(shown(button), painted(button));
    EXPECT_NE(shown(button), first);
    moveTo({101, 200});
    EXPECT_EQ(screen.reads, 2) << "a still pointer reads nothing";
    moveTo({100, 200});
    EXPECT_EQ(shown(button), first);
    EXPECT_EQ(shown(swatch), painted(swatch));

    screen.pointer = {101, 200};
    grab.LeftPress();
    EXPECT_FALSE(dlg->IsPicking());
    EXPECT_EQ(dlg->LastColor(), ToPacked(QColor(screen.At({101, 200}))));
    EXPECT_EQ(swatch->GetMode(), CPickerSwatch::Mode::Readout);
    EXPECT_EQ(button->Caption(), QString::fromUtf8("取色"));
    screen.direct = nullptr;
}

// One turn of the event loop as the program's own makes it: the events come, then the loop is
// about to wait for more.
void TurnEventLoop() {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

// A paint of the swatch or the button may reach the screen after what the grab's thread put
// meanwhile, so the last frame and caption go onto the screen again after it, once the event
// loop is about to wait; never during the paint itself, and never once the pick has ended.
TEST_F(Picker, APaintWhileTheGrabsThreadPicksIsFollowedByTheLastFrameAndCaptionAgain) {
    RecordingPainter painter;
    screen.direct = &painter;
    grab.readsOnItsThread = true;
    ASSERT_NO_FATAL_FAILURE(Open());
    for (int y = 190; y < 210; ++y) {
        for (int x = 90; x < 110; ++x) Paint({x, y}, qRgb(x * 5 % 256, y * 3 % 256, 0x21));
    }
    const auto putsAt = [&](const QWidget* w) { return painter.PutsAt(w); };
    screen.pointer = {100, 200};
    StartPicking();
    grab.OnGrabThread(QPoint(103, 201));
    TurnEventLoop();

    const int swatchPuts = putsAt(swatch);
    const int buttonPuts = putsAt(button);
    swatch->repaint();
    button->repaint();
    EXPECT_EQ(putsAt(swatch), swatchPuts) << "nothing is put while Qt paints";
    EXPECT_EQ(putsAt(button), buttonPuts);
    TurnEventLoop();
    EXPECT_EQ(putsAt(swatch), swatchPuts + 1);
    EXPECT_EQ(putsAt(button), buttonPuts + 1);
    EXPECT_EQ(painter.Shown(swatch), Painted(swatch)) << "the frame read last";
    EXPECT_EQ(painter.Shown(button), Painted(button));

    TurnEventLoop();
    const int readoutPuts = putsAt(swatch);
    swatch->repaint();
    grab.LeftPress();
    TurnEventLoop();
    EXPECT_EQ(swatch->GetMode(), CPickerSwatch::Mode::Readout);
    EXPECT_EQ(putsAt(swatch), readoutPuts) << "no live frame over the readout";
    screen.direct = nullptr;
}

// Where the glyphs can't put the caption together (a disabled button's text is embossed), the
// grab's thread leaves it to the GUI thread, which draws it with Qt; the faces the button
// shows after a change are the ones the captions are put together for from then on.
TEST_F(Picker, ACaptionTheGrabsThreadCantPutTogetherIsDrawnOnTheGuiThread) {
    RecordingPainter painter;
    screen.direct = &painter;
    grab.readsOnItsThread = true;
    ASSERT_NO_FATAL_FAILURE(Open());
    Paint({10, 10}, qRgb(0x10, 0x20, 0x3a));
    Paint({11, 10}, qRgb(0x2a, 0x2b, 0x2c));
    Paint({12, 10}, qRgb(0x11, 0x11, 0x11));
    const auto shown = [&] { return painter.Shown(button); };
    const auto painted = [this] { return Painted(button); };
    const auto moveTo = [&](QPoint p) {
        grab.OnGrabThread(p);
        QCoreApplication::processEvents();
    };
    StartPicking();
    moveTo({10, 10});
    ASSERT_EQ(button->Caption(), "#10203A");
    const int putsAt = painter.PutsAt(button);
    EXPECT_EQ(shown(), painted());

    button->setEnabled(false);
    QCoreApplication::processEvents();
    const int puts = painter.Puts(button);
    moveTo({11, 10});
    EXPECT_EQ(painter.PutsAt(button), putsAt) << "nothing from the grab's thread";
    EXPECT_EQ(painter.Puts(button), puts + 1);
    EXPECT_EQ(button->Caption(), "#2A2B2C");
    EXPECT_EQ(shown(), painted());

    button->setEnabled(true);
    QCoreApplication::processEvents();
    moveTo({12, 10});
    EXPECT_EQ(painter.PutsAt(button), putsAt + 1);
    EXPECT_EQ(shown(), painted());
    screen.direct = nullptr;
}

TEST_F(Picker, APickEndsPickingAndSendsTheLastColourRead) {
    struct Case {
        const char* label;
        std::vector<QPoint> moves;
        colour::PackedColor sent;
        QStringList readout;
    };
    Paint({5, 6}, qRgb(0x10, 0x20, 0x30));
    const Case cases[] = {
        {"pointer never moved", {}, 0, {"", "R:000", "G:000", "B:000"}},
        {"only black read", {{40, 40}}, 0, {"", "R:000", "G:000", "B:000"}},
        {"a colour read", {{40, 40}, {5, 6}}, 0x302010, {"#102030", "R:016", "G:032", "B:048"}},
        {"black after a colour", {{5, 6}, {7, 7}}, 0, {"#000000", "R:000", "G:000", "B:000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Open();  // the colour read last is kept between picks
        StartPicking();
        for (QPoint p : c.moves) MoveTo(p);
        grab.LeftPress();

        EXPECT_FALSE(dlg->IsPicking());
        EXPECT_FALSE(grab.active);
        EXPECT_EQ(button->IsLatched(), 0);
        EXPECT_EQ(button->Caption(), QString::fromUtf8("取色"));
        EXPECT_EQ(swatch->GetMode(), CPickerSwatch::Mode::Readout);
        EXPECT_EQ(swatch->ReadoutLines(), c.readout);
        ASSERT_EQ(main.received.size(), 1u);
        EXPECT_EQ(main.received[0].call, Call::PickedColor);
        EXPECT_EQ(main.received[0].value, c.sent);
        main.received.clear();
    }
}

TEST_F(Picker, ASwitchWithTheButtonUpDoesNothing) {
    dlg->OnPickSwitch();
    EXPECT_FALSE(dlg->IsPicking());
    EXPECT_EQ(grab.begins, 0);
}

TEST_F(Picker, ARefusedGrabLeavesTheButtonUpAndTheWindowIdle) {
    grab.refuse = true;
    ClickPick();
    EXPECT_EQ(grab.begins, 1);
    EXPECT_EQ(button->IsLatched(), 0);
    EXPECT_FALSE(dlg->IsPicking());
    EXPECT_EQ(button->Caption(), QString::fromUtf8("取色"));
    EXPECT_EQ(swatch->GetMode(), CPickerSwatch::Mode::Text);
    EXPECT_TRUE(main.received.empty());

    grab.refuse = false;  // once the other program lets go, the next click picks
    ClickPick();
    EXPECT_TRUE(dlg->IsPicking());
}

// Where the desktop picks (the portal), nothing here reads the screen: its colour ends the pick
// as a click does, and the readout shows it afterwards.
TEST_F(Picker, AColourFromTheDesktopsPickerEndsThePickAsAClickDoes) {
    grab.picksColour = true;
    StartPicking();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(screen.reads, 0) << "no magnifier tick where the screen can't be read";
    EXPECT_EQ(swatch->GetMode(), CPickerSwatch::Mode::Text);

    grab.Picked(qRgb(0x12, 0xAB, 0x56));
    EXPECT_EQ(screen.reads, 0);
    EXPECT_FALSE(dlg->IsPicking());
    EXPECT_EQ(button->IsLatched(), 0);
    EXPECT_EQ(button->text(), QString::fromUtf8("取色"));
    EXPECT_EQ(swatch->GetMode(), CPickerSwatch::Mode::Readout);
    EXPECT_EQ(swatch->ReadoutLines(), (QStringList{"#12AB56", "R:018", "G:171", "B:086"}));
    ASSERT_EQ(main.received.size(), 1u);
    EXPECT_EQ(main.received[0].call, Call::PickedColor);
    EXPECT_EQ(main.received[0].value, 0x56AB12u);
}

// A pick the desktop's picker abandons, or one that can't start, leaves the window as it was
// with the button up; only a missing picker is told to the main window, for its status area.
TEST_F(Picker, AnAbandonedOrRefusedPickChangesNothingAndOnlyAMissingPickerIsTold) {
    const struct {
        const char* name;
        bool refused;  // at the start, else abandoned on the way
        PickFailure why;
        bool told;
    } cases[] = {
        {"cancelled", false, PickFailure::Cancelled, false},
        {"failed", false, PickFailure::Failed, false},
        {"picker gone on the way", false, PickFailure::NoPicker, true},
        {"no picker at the start", true, PickFailure::NoPicker, true},
        {"grab busy", true, PickFailure::Busy, false},
    };
    grab.picksColour = true;
    StartPicking();
    grab.Picked(qRgb(0x10, 0x20, 0x30));  // an earlier pick, whose readout stays
    main.received.clear();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        grab.refuse = c.refused;
        grab.refusal = c.why;
        ClickPick();
        if (!c.refused) {
            ASSERT_TRUE(dlg->IsPicking());
            grab.Abandon(c.why);
        }
        EXPECT_FALSE(dlg->IsPicking());
        EXPECT_FALSE(grab.active);
        EXPECT_EQ(button->IsLatched(), 0);
        EXPECT_EQ(button->Caption(), QString::fromUtf8("取色"));
        EXPECT_EQ(swatch->ReadoutLines().value(0), "#102030");
        EXPECT_EQ(dlg->LastColor(), 0x302010u);
        if (c.told) {
            ASSERT_EQ(main.received.size(), 1u);
            EXPECT_EQ(main.received[0].call, Call::PickRefused);
            EXPECT_EQ(main.received[0].value, unsigned(IDS_NO_PICK_PORTAL));
            // Said beside the window too, where the pick was asked for.
            EXPECT_TRUE(QToolTip::isVisible());
            EXPECT_EQ(QToolTip::text(), res::LoadString(IDS_NO_PICK_PORTAL));
            QToolTip::hideText();
        } else {
            EXPECT_TRUE(main.received.empty());
            EXPECT_FALSE(QToolTip::isVisible());
        }
        main.received.clear();
    }
    grab.refuse = false;
    StartPicking();  // the next click picks again
}

TEST_F(Picker, EveryKeySetsThePointerAndArrowsMoveItOnePixel) {
    const std::pair<GrabKey, QPoint> cases[] = {
        {GrabKey::Left, {49, 50}}, {GrabKey::Up, {50, 49}},    {GrabKey::Right, {51, 50}},
        {GrabKey::Down, {50, 51}}, {GrabKey::Other, {50, 50}},
    };
    Paint({49, 50}, qRgb(0xAA, 0, 0));
    StartPicking();
    for (const auto& [key, expected] : cases) {
        MoveTo({50, 50});
        const int sets = screen.cursorSets;
        grab.Key(key);
        EXPECT_EQ(screen.cursorSets, sets + 1);
        EXPECT_EQ(screen.pointer, expected);
    }
    screen.pointer = {50, 50};
    grab.Key(GrabKey::Left);
    dlg->OnMagnifierTick();
    EXPECT_EQ(dlg->ColorText(), "#AA0000") << "the next tick reads the pixel moved to";
    EXPECT_TRUE(dlg->IsPicking()) << "other keys never end picking";
}

// Take picks as a left press does; Cancel ends the pick with what the window showed before it
// and tells the main window nothing, after a first pick and before any.
TEST_F(Picker, TakePicksAsAClickAndCancelLeavesEverythingAsItWas) {
    Paint({20, 20}, qRgb(0x11, 0x22, 0x33));
    Paint({60, 60}, qRgb(0x44, 0x55, 0x66));
    StartPicking();
    MoveTo({60, 60});
    grab.Key(GrabKey::Cancel);
    EXPECT_FALSE(dlg->IsPicking());
    EXPECT_FALSE(grab.active);
    EXPECT_TRUE(main.received.empty());
    EXPECT_EQ(swatch->GetMode(), CPickerSwatch::Mode::Text);
    EXPECT_EQ(dlg->ColorText(), "");
    EXPECT_FALSE(button->IsLatched());

    StartPicking();
    MoveTo({20, 20});
    grab.Key(GrabKey::Take);
    EXPECT_FALSE(dlg->IsPicking());
    ASSERT_EQ(main.received.size(), 1u);
    EXPECT_EQ(main.received[0].call, Call::PickedColor);
    EXPECT_EQ(dlg->ColorText(), "#112233");
    main.received.clear();

    StartPicking();
    MoveTo({60, 60});
    EXPECT_EQ(dlg->ColorText(), "#445566");
    grab.Key(GrabKey::Cancel);
    EXPECT_TRUE(main.received.empty());
    EXPECT_EQ(swatch->GetMode(), CPickerSwatch::Mode::Readout);
    EXPECT_EQ(swatch->ReadoutLines().value(0), "#112233");
    EXPECT_EQ(dlg->ColorText(), "#112233");
    EXPECT_EQ(button->Caption(), res::LoadString(IDS_PICK));
}

TEST_F(Picker, TheTimerFollowsThePointerOnlyWhilePicking) {
    screen.pointer = {3, 3};
    StartPicking();
    QTRY_COMPARE(screen.reads, 1);
    grab.LeftPress();
    const int readsAtThePick = screen.reads;
    screen.pointer = {4, 4};
    QCoreApplication::processEvents();
    EXPECT_FALSE(dlg->IsPicking());
    EXPECT_EQ(screen.reads, readsAtThePick);
}

TEST_F(Picker, APickTakesThePixelUnderThePointerAtTheClick) {
    const struct {
        const char* name;
        QRgb atClick;  // painted under the pointer after the last tick
        colour::PackedColor sent;
        const char* text;
    } cases[] = {
        {"the screen changed", qRgb(0x12, 0x34, 0x56), 0x563412, "#123456"},
        {"back to black", qRgb(0, 0, 0), 0, "#000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartPicking();
        Paint({20, 30}, qRgb(0xAA, 0xBB, 0xCC));
        MoveTo({20, 30});
        ASSERT_EQ(dlg->ColorText(), "#AABBCC");
        Paint({20, 30}, c.atClick);
        const int reads = screen.reads;
        grab.LeftPress();

        EXPECT_EQ(screen.reads, reads + 1) << "one read at the click";
        EXPECT_EQ(screen.lastRead, QRect(20, 30, 1, 1));
        ASSERT_EQ(main.received.size(), 1u);
        EXPECT_EQ(main.received[0].value, c.sent);
        EXPECT_EQ(swatch->ReadoutLines().value(0), c.text);
        EXPECT_EQ(button->Caption(), QString::fromUtf8("取色"));
        main.received.clear();
        MoveTo({0, 0});  // the next round's first tick reads a new position
    }
}

TEST_F(Picker, TheWindowStaysThroughACloseRequest) {
    // The window manager's close (its close box, Alt+F4) and the dialog's cancel.
    EXPECT_FALSE(dlg->close());
    dlg->reject();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(main.received.empty());
}

TEST_F(Picker, OnlyARightReleaseOnTheWindowItselfAsksForTheCopyMenu) {
    const struct {
        const char* name;
        QWidget* target;
        QPoint at;
        std::size_t asked;
    } cases[] = {
        {"on the pick button", button, button->rect().center(), 0},
        {"on the swatch", dlg.get(), swatch->geometry().center(), 1},
    };
    for (const auto& c : cases) {
        QTest::mouseClick(c.target, Qt::RightButton, {}, c.at);
        std::size_t asked = 0;
        for (const MainWndStub::Message& m : main.received) asked += m.call == Call::ShowCopyMenu;
        EXPECT_EQ(asked, c.asked) << c.name;
        main.received.clear();
    }
}

TEST_F(Picker, TheWindowHasARaisedFrameAroundASunkenClientEdge) {
    const int frame = res::kPickerDialogFrame;
    const int border = frame + res::kPickerClientEdge;
    const DialogTemplate& t = res::PickerDialogTemplate();
    const DialogBaseUnits base = BaseUnitsForFont(DialogFont(t));
    EXPECT_EQ(dlg->size(),
              DialogUnitsToPixels(QSize(t.cx, t.cy), base) + QSize(2 * border, 2 * border));
    for (const ControlTemplate& c : t.controls) {
        EXPECT_EQ(GetDlgItem(dlg.get(), c.id)->geometry(),
                  DialogUnitsToPixels(QRect(c.x, c.y, c.cx, c.cy), base).translated(border, border))
            << c.id;
    }

    const QImage image = dlg->grab().toImage();
    const auto grey = [&image](int x, int y) { return qGray(image.pixel(x, y)); };
    const int r = image.width() - 1, b = image.height() - 1, mx = r / 2, my = b / 2;
    // Raised: lit at the top and left, shaded at the bottom and right.
    EXPECT_GT(grey(0, my), grey(r, my));
    EXPECT_GT(grey(mx, 0), grey(mx, b));
    // Sunken inside it: shaded at the top and left.
    EXPECT_LT(grey(frame, my), grey(r - frame, my));
    EXPECT_LT(grey(mx, frame), grey(mx, b - frame));
}

TEST(PickerSwatch, TheReadoutFontsCellIsFourteenPixelsHigh) {
    CPickerSwatch swatch;
    const QFontMetrics metrics(CPickerSwatch::ReadoutFont());
    EXPECT_EQ(metrics.ascent() + metrics.descent(), 14);
}

TEST_F(Picker, ASavedPlaceOffTheScreenOpensOnIt) {
    dlg.reset();                 // it saves its own place when it goes
    settings.ReadStartHidden();  // makes the settings file, as the program's start does
    settings.WritePickerPosition(QPoint(50, -5000));
    ASSERT_EQ(settings.ReadPickerPosition(), QPoint(50, -5000));
    Open();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(dlg->pos(), QPoint(50, area.top()));
}

}  // namespace
