// A later start of the program asks the application object for its main window: whatever state
// the window is in, it ends up shown, not minimised, and active, through the window's own show
// command (so the toggle memory of that command is set too).
#include "gui/MainDlgFixture.h"
#include "picker/PickerDlg.h"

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

// A later start with --pick asks for a pick: it starts as the floating window's pick button
// starts one, with that window and the main window left as they are, and a second one while it
// runs changes nothing.
TEST_F(MainWindow, APickRequestStartsOnePickWithTheWindowsAsTheyAre) {
    dlg->hide();
    const SInstanceRequest pick{SInstanceRequest::Kind::Pick, {}};
    app->OnInstanceRequest(pick);
    QCoreApplication::processEvents();
    ASSERT_NE(dlg->FloatWnd(), nullptr);
    EXPECT_TRUE(dlg->FloatWnd()->IsPicking());
    EXPECT_EQ(grab.begins, 1);
    EXPECT_FALSE(dlg->FloatWnd()->isVisible());
    EXPECT_FALSE(dlg->isVisible());

    app->OnInstanceRequest(pick);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg->FloatWnd()->IsPicking());
    EXPECT_EQ(grab.begins, 1);

    app->OnInstanceRequest(SInstanceRequest{});
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg->isVisible());
}
