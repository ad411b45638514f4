// The frame clock's two paths: a change after quiet is refreshed as soon as the event loop is
// back, and changes that come faster are taken into one refresh at the frame's end, which shows
// the newest state, with the window's painting held back until then.
#include "controls/FrameClock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace {

// A child that counts its paints, in a shown window.
class CCountingChild : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

class FrameClock : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(100, 100);
        child.setGeometry(10, 10, 20, 20);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(QTest::qWaitFor([this] { return child.paints > 0; }));
    }

    // A frame long enough that no pause of a loaded machine between two steps ends it.
    static constexpr int kFrameMs = 400;
    QWidget window;
    CCountingChild child{&window};
    int model = 0;
    std::vector<int> shown;  // the model as each refresh found it
    CFrameClock clock{&window, [this] { shown.push_back(model); }, kFrameMs};
};

}  // namespace

TEST_F(FrameClock, AChangeAfterQuietIsShownAsSoonAsTheLoopIsBack) {
    model = 1;
    clock.Request();
    clock.Request();  // the same change's nested handlers ask again
    EXPECT_TRUE(shown.empty()) << "never inside the handler that asked";
    EXPECT_TRUE(clock.Pending());
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, std::vector<int>{1}) << "one pass of the event loop, no timer";
    EXPECT_FALSE(clock.Pending());
}

TEST_F(FrameClock, FasterChangesMakeOneRefreshAtTheFramesEndWithTheNewest) {
    model = 1;
    clock.Request();
    QCoreApplication::processEvents();
    ASSERT_EQ(shown, std::vector<int>{1});

    // Within the frame of that refresh: each value lands in the model, the views wait.
    const int paintsBefore = child.paints;
    for (int v = 2; v <= 5; ++v) {
        model = v;
        clock.Request();
        child.update();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(shown, std::vector<int>{1}) << "nothing before the frame's end";
    EXPECT_EQ(child.paints, paintsBefore) << "the window's painting waits with the refresh";
    EXPECT_TRUE(clock.Pending());

    ASSERT_TRUE(QTest::qWaitFor([this] { return shown.size() == 2; }, 5 * kFrameMs));
    EXPECT_EQ(shown, (std::vector<int>{1, 5})) << "one refresh, with the newest value";
    EXPECT_TRUE(QTest::qWaitFor([&] { return child.paints > paintsBefore; }))
        << "the held paint goes out after the refresh";
    // Watched over a fixed span: a second refresh, which nothing asked for, leaves no event to
    // wait for.
    QTest::qWait(50);
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(FrameClock, FlushRunsADueRefreshNow) {
    model = 1;
    clock.Request();
    QCoreApplication::processEvents();
    model = 2;
    clock.Request();  // within the frame: waits for its end
    clock.Flush();    // a menu opening wants the newest views
    EXPECT_EQ(shown, (std::vector<int>{1, 2}));
    EXPECT_FALSE(clock.Pending());
    clock.Flush();
    EXPECT_EQ(shown.size(), 2u) << "nothing due, nothing run";
}
