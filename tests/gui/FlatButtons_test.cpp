// The flat buttons under the offscreen platform: what they report, in which order, and what they
// paint.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTest>
#include <functional>
#include <vector>

#include "controls/DblClkFlatButton.h"
#include "controls/FlatToggleButton.h"
#include "platform/DirectPainter.h"
#include "res/Resource.h"

namespace {

// What a button reports; a clicked() signal is logged among the reports.
enum Report : unsigned { kClicked, kToggleClicked, kDoubleClicked };

// Stands in for the dialog that holds the buttons and wires them: records what they report.
class Receiver : public QWidget {
public:
    struct Entry {
        Report report;
        int id;  // the control id a toggle reports
    };
    void Watch(CFlatToggleButton& button) {
        connect(&button, &CFlatToggleButton::ToggleClicked, this, [this](int id) {
            Log({kToggleClicked, id});
        });
    }
    void Watch(CDblClkFlatButton& button) {
        connect(&button, &CDblClkFlatButton::DoubleClicked, this, [this] {
            Log({kDoubleClicked, 0});
        });
    }
    std::vector<Entry> log;
    std::function<void()> onReport;

private:
    void Log(Entry e) {
        log.push_back(e);
        if (onReport) onReport();
    }
};

TEST(FlatToggleButton, EachReleaseFlipsTheStateAndReportsItsId) {
    Receiver main;
    CFlatToggleButton button(&main);
    main.Watch(button);
    button.setProperty("dlgCtrlId", LockId(3));
    button.resize(40, 20);
    main.show();
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    std::vector<int> latchedWhenTold;
    main.onReport = [&] { latchedWhenTold.push_back(button.IsLatched()); };

    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(button.IsLatched(), 1);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(button.IsLatched(), 0);
    // A release that ends outside the button changes nothing.
    QTest::mousePress(&button, Qt::LeftButton);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_EQ(button.IsLatched(), 0);
    EXPECT_FALSE(button.isDown());

    ASSERT_EQ(main.log.size(), 2u);
    for (const Receiver::Entry& e : main.log) {
        EXPECT_EQ(e.report, kToggleClicked);
        EXPECT_EQ(e.id, LockId(3));
    }
    EXPECT_EQ(latchedWhenTold, (std::vector<int>{1, 0}));  // told after the flip
    EXPECT_EQ(clicks, 0);

    button.SetLatched(1);
    EXPECT_EQ(button.IsLatched(), 1);
    EXPECT_EQ(main.log.size(), 2u);
}

// The space bar flips a focused toggle as it clicks a focused button: once, when it comes up,
// however long it is held; a press whose release goes to another control flips nothing.
TEST(FlatToggleButton, TheSpaceBarFlipsTheStateOnceWhenItComesUp) {
    Receiver main;
    CFlatToggleButton button(&main);
    main.Watch(button);
    button.setProperty("dlgCtrlId", LockId(1));
    main.show();
    const auto space = [&](QEvent::Type type, bool autoRepeat) {
        QKeyEvent e(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), autoRepeat);
        QApplication::sendEvent(&button, &e);
    };

    space(QEvent::KeyPress, false);
    EXPECT_EQ(button.IsLatched(), 0) << "flipped at the press";
    for (int i = 0; i < 3; ++i) {
        space(QEvent::KeyRelease, true);
        space(QEvent::KeyPress, true);
    }
    space(QEvent::KeyRelease, false);
    EXPECT_EQ(button.IsLatched(), 1);
    ASSERT_EQ(main.log.size(), 1u);
    EXPECT_EQ(main.log[0].report, kToggleClicked);
    EXPECT_EQ(main.log[0].id, LockId(1));

    space(QEvent::KeyPress, false);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&button, &out);
    space(QEvent::KeyRelease, false);
    EXPECT_EQ(button.IsLatched(), 1);
    EXPECT_EQ(main.log.size(), 1u);
}

// Faces of live captions are kept for reuse; one that comes back must still be the face Qt
// paints for the button as it is now, after a change of state or font between the two.
TEST(FlatToggleButton, ALiveCaptionSeenBeforeShowsTheButtonAsItIsNow) {
    struct LastPut : IDirectPainter {
        QImage shown;
        bool Put(const QWidget&, const QImage& image) override {
            shown = image.copy();
            return true;
        }
    } painter;
    CFlatToggleButton button;
    button.resize(64, 20);
    button.SetLatched(1);
    button.SetDirectPainter(&painter);
    button.show();
    const auto painted = [&] {
        return button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto show = [&](const char* caption) {
        button.ShowLiveCaption(QString::fromLatin1(caption));
        return painter.shown.convertToFormat(QImage::Format_RGB32);
    };
    const QImage first = show("#111111");
    EXPECT_EQ(first, painted());
    EXPECT_NE(show("#222222"), first);
    EXPECT_EQ(show("#111111"), first) << "the same caption again";

    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"unlatched", [&] { button.SetLatched(0); }},
        {"a larger font",
         [&] {
             QFont f = button.font();
             f.setPixelSize(16);
             button.setFont(f);
         }},
        {"disabled", [&] { button.setEnabled(false); }},
        {"wider", [&] { button.resize(80, 20); }},
    };
    for (const auto& [name, change] : changes) {
        show("#222222");
        change();
        const QImage again = show("#111111");
        EXPECT_EQ(again, painted()) << name;
        EXPECT_NE(again, first) << name;
    }
}

TEST(DblClkFlatButton, DoubleClickIsReportedBetweenTheTwoClicks) {
    struct Case {
        const char* name;
        bool releasedInsideHandler;  // a modal dialog in the handler took the release
        std::vector<unsigned> expected;
        bool downAfterwards;
    };
    const Case cases[] = {
        {"plain", false, {kClicked, kDoubleClicked, kClicked}, false},
        {"release taken by a dialog", true, {kClicked, kDoubleClicked}, false},
    };
    for (const Case& c : cases) {
        Receiver parent;
        CDblClkFlatButton button(&parent);
        parent.Watch(button);
        button.resize(40, 20);
        parent.show();
        std::vector<unsigned> order;
        QObject::connect(&button, &QAbstractButton::clicked, [&] { order.push_back(kClicked); });
        parent.onReport = [&] {
            order.push_back(parent.log.back().report);
            if (c.releasedInsideHandler) QTest::mouseRelease(&button, Qt::LeftButton);
        };

        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::mouseDClick(&button, Qt::LeftButton);
        if (!c.releasedInsideHandler) {
            EXPECT_TRUE(button.isDown()) << c.name;  // the double click acts as a press
            QTest::mouseRelease(&button, Qt::LeftButton);
        }

        EXPECT_EQ(order, c.expected) << c.name;
        EXPECT_EQ(button.isDown(), c.downAfterwards) << c.name;
        EXPECT_EQ(parent.log.size(), 1u) << c.name;
    }
}

// Qt makes a press at the spot of the last one, soon after it, a double click, even when the
// window was hidden and shown in between: 隐藏..., the tray's click brings the window back, and
// a click on 隐藏... at once was lost. On the window shown again it is a first click.
TEST(DblClkFlatButton, AClickAfterTheWindowWasHiddenAndShownIsAFirstClick) {
    for (const bool reports : {false, true}) {
        Receiver parent;
        CDblClkFlatButton button(&parent);
        parent.Watch(button);
        button.SetReportsDoubleClick(reports);
        button.resize(40, 20);
        parent.show();
        int clicks = 0;
        QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });

        QTest::mouseClick(&button, Qt::LeftButton);
        parent.hide();
        parent.show();
        QTest::mouseDClick(&button, Qt::LeftButton);
        EXPECT_TRUE(button.isDown()) << reports;
        QTest::mouseRelease(&button, Qt::LeftButton);
        EXPECT_EQ(clicks, 2) << reports;
        EXPECT_TRUE(parent.log.empty()) << "no double click: " << reports;

        // The window stays: the next double click is one again.
        QTest::mouseDClick(&button, Qt::LeftButton);
        QTest::mouseRelease(&button, Qt::LeftButton);
        EXPECT_EQ(clicks, reports ? 3 : 2) << reports;
        EXPECT_EQ(parent.log.size(), reports ? 1u : 0u) << reports;
    }
}

TEST(FlatButton, PaintsThePackedColourWithRedInTheLowByte) {
    QWidget parent;
    CFlatButton button(&parent);
    button.resize(30, 20);
    const colour::PackedColor packed = colour::PackColor(10, 100, 200);
    ASSERT_EQ(packed, 0x00C8640Au);
    button.SetNormalBackColor(packed, 1);
    button.SetHotBackColor(colour::PackColor(0, 255, 0), 1);
    EXPECT_EQ(button.NormalBackColor(), packed);

    const QImage rest = button.grab().toImage();
    EXPECT_EQ(rest.pixelColor(15, 10), QColor(10, 100, 200));
    EXPECT_EQ(rest.pixelColor(0, 0), QColor(10, 100, 200));  // no frame at rest

    // Pressed, the hot colour fills it inside a sunken frame.
    button.setDown(true);
    const QImage pressed = button.grab().toImage();
    EXPECT_EQ(pressed.pixelColor(15, 10), QColor(0, 255, 0));
    EXPECT_NE(pressed.pixelColor(0, 0), QColor(0, 255, 0));
}

}  // namespace
