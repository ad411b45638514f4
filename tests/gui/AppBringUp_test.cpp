// A later start of the program asks the application object for its main window: whatever state
// the window is in, it ends up shown, not minimised, and active, through the window's own show
// command (so the toggle memory of that command is set too).
#include "gui/MainDlgFixture.h"

TEST_F(MainWindow, BringUpShowsTheMainWindowFromEveryState) {
    const struct {
        const char* state;
        bool hide;
        bool minimise;
    } cases[] = {
        {"shown", false, false},
        {"hidden", true, false},
        {"minimised", false, true},
        {"hidden while minimised", true, true},
    };
    for (const auto& c : cases) {
        dlg->setWindowState(c.minimise ? Qt::WindowMinimized : Qt::WindowNoState);
        if (c.hide) dlg->hide();
        app->BringUpMainWnd();
        // Through the message layer, so only once the event loop has run.
        EXPECT_EQ(dlg->isVisible(), !c.hide) << c.state;
        QCoreApplication::processEvents();
        EXPECT_TRUE(dlg->isVisible()) << c.state;
        EXPECT_FALSE(dlg->isMinimized()) << c.state;
        EXPECT_TRUE(dlg->Shown()) << c.state;
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg, 1000)) << c.state;
    }
}
