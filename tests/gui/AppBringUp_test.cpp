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
        // A posted command, so only once the event loop has run.
        EXPECT_EQ(dlg->isVisible(), !c.hide) << c.state;
        QCoreApplication::processEvents();
        EXPECT_TRUE(dlg->isVisible()) << c.state;
        EXPECT_FALSE(dlg->isMinimized()) << c.state;
        EXPECT_TRUE(dlg->Shown()) << c.state;
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg, 1000)) << c.state;
    }
}

// A later start with --pick asks for a pick: it starts as the floating window's pick button
// starts one, the floating window showing for the pick alone and the main window left as it is,
// and a second one while it runs changes nothing.
TEST_F(MainWindow, APickRequestStartsOnePickAndShowsTheMagnifierForItAlone) {
    dlg->hide();
    const SInstanceRequest pick{SInstanceRequest::Kind::Pick, {}};
    app->OnInstanceRequest(pick);
    QCoreApplication::processEvents();
    ASSERT_NE(dlg->FloatWnd(), nullptr);
    EXPECT_TRUE(dlg->FloatWnd()->IsPicking());
    EXPECT_EQ(grab.begins, 1);
    EXPECT_TRUE(dlg->FloatWnd()->isVisible());
    EXPECT_FALSE(dlg->isVisible());

    app->OnInstanceRequest(pick);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg->FloatWnd()->IsPicking());
    EXPECT_EQ(grab.begins, 1);

    // Ended by a click: the colour is taken and the floating window goes again.
    grab.handlers.onLeftPress();
    QCoreApplication::processEvents();
    EXPECT_FALSE(dlg->FloatWnd()->IsPicking());
    EXPECT_FALSE(dlg->FloatWnd()->isVisible());

    app->OnInstanceRequest(SInstanceRequest{});
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg->isVisible());
}
