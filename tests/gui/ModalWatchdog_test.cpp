// The watchdog of the gui tests: a modal window still open past its limit fails the test and is
// closed, a dialog as a cancel would close it, so that the test goes on.
#include "gui/ModalWatchdog.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QDialog>
#include <QTest>
#include <QWidget>

namespace {

using namespace std::chrono_literals;

int g_result = -1;
bool g_closed = false;

void LeaveADialogOpen() {
    const ModalWatchdog watchdog(50ms);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Left open"));
    g_result = dialog.exec();
}

void LeaveAModalWindowOpen() {
    const ModalWatchdog watchdog(50ms);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Left open too"));
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    g_closed = QTest::qWaitFor([&] { return !window.isVisible(); });
}

TEST(ModalWatchdog, FailsATestThatLeavesADialogOpenAndCancelsIt) {
    EXPECT_NONFATAL_FAILURE(LeaveADialogOpen(),
                            "left open for 50 ms and is closed now: QDialog \"Left open\"");
    EXPECT_EQ(g_result, QDialog::Rejected);
}

TEST(ModalWatchdog, ClosesAModalWindowThatIsNoDialog) {
    EXPECT_NONFATAL_FAILURE(LeaveAModalWindowOpen(), "QWidget \"Left open too\"");
    EXPECT_TRUE(g_closed);
}

TEST(ModalWatchdog, LetsAWindowBeThatGoesInTime) {
    const ModalWatchdog watchdog(1s);
    QDialog dialog;
    QTimer::singleShot(0, &dialog, &QDialog::accept);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}

}  // namespace
