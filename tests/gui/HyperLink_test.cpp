// The link control under the offscreen platform: its colours through hover, press, release and
// focus loss, the keys that open it, its shown text, and the error box when nothing opens the
// target.
#include "controls/HyperLink.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "dialogkit/MessageBox.h"
#include "gui/Fakes.h"

namespace {

// Each test gets a shown window holding the link and a line edit. SetUp leaves PreSubclassWindow
// to the tests, since the link takes its text, target and width from the state it finds at that
// call, and some tests change that state first.
class HyperLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(300, 100);
        link = new CHyperLink(&window);
        link->setGeometry(10, 10, 200, 20);
        link->setText(QStringLiteral("shown text"));
        // Opens go to the fake, which keeps the targets it was asked for and answers with the
        // outcome a test sets.
        link->SetLauncher(&launcher);
        other = new QLineEdit(&window);  // somewhere else for the focus to go
        other->setGeometry(10, 50, 100, 20);
        window.show();
        // Focus events reach a widget only in an active window, so the window is exposed and
        // activated before any focus is set. Starting with the focus on the line edit lets a test
        // see the link gain it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        other->setFocus();
    }

    QWidget window;
    // Both children belong to the window, which deletes them; the fixture must not.
    CHyperLink* link = nullptr;
    QLineEdit* other = nullptr;
    FakeLauncher launcher;
};

TEST_F(HyperLinkTest, PressFocusesReleaseOpensAndFollowedShowsOnlyOnceTheFocusLeaves) {
    link->PreSubclassWindow();
    link->SetLinkTarget(QStringLiteral("https://example.invalid/page"));
    EXPECT_EQ(link->TextColor(), CHyperLink::kLinkColor);

    QTest::mousePress(link, Qt::LeftButton);
    EXPECT_TRUE(link->hasFocus());
    EXPECT_EQ(link->TextColor(), CHyperLink::kActiveColor);
    EXPECT_TRUE(launcher.targets.empty()) << "the press alone opens nothing";

    // Released off the link: it opens all the same.
    QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(-20, -20));
    ASSERT_EQ(launcher.targets, std::vector<QString>{"https://example.invalid/page"});
    EXPECT_TRUE(link->IsFollowed());
    EXPECT_EQ(link->TextColor(), CHyperLink::kActiveColor) << "active wins while focused";

    // Losing the focus ends the active colour and uncovers the followed one, which the release had
    // already earned. The palette is checked too, as TextColor alone would not show that the label
    // paints with it.
    other->setFocus();
    EXPECT_EQ(link->TextColor(), CHyperLink::kFollowedColor);
    EXPECT_EQ(link->palette().color(QPalette::WindowText), CHyperLink::kFollowedColor);
}

// The pointer over the link shows the link cursor and leaves the colour as it is.
TEST_F(HyperLinkTest, HoveringShowsTheLinkCursorAndKeepsTheColour) {
    link->PreSubclassWindow();
    // Sent straight to the link, so the result does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), link->mapToGlobal(QPointF(2, 2)));
    QCoreApplication::sendEvent(link, &enter);
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(link->TextColor(), CHyperLink::kLinkColor);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(link, &leave);
    EXPECT_EQ(link->TextColor(), CHyperLink::kLinkColor);
    EXPECT_TRUE(launcher.targets.empty());
}

TEST_F(HyperLinkTest, SpaceAndEitherEnterOpenTheLinkOnceAndOtherKeysDoNot) {
    link->PreSubclassWindow();
    link->setFocus();
    // keyClick delivers to the widget it is given, so the keys after Tab still reach the link if
    // Tab moves the focus.
    for (Qt::Key k : {Qt::Key_A, Qt::Key_Tab, Qt::Key_Escape}) QTest::keyClick(link, k);
    EXPECT_TRUE(launcher.targets.empty());
    // Rises by one per opening key: 1 after Return, 2 after Enter, 3 after Space, and the repeated
    // press must leave it there.
    std::size_t opened = 0;
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        QTest::keyClick(link, k);
        EXPECT_EQ(launcher.targets.size(), ++opened) << k;
        // A held key repeats its press: the link opens once.
        QKeyEvent repeat(QEvent::KeyPress, k, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(link, &repeat);
        EXPECT_EQ(launcher.targets.size(), opened) << k;
    }
}

TEST_F(HyperLinkTest, AnEmptyTextShowsTheTargetAndALaterTargetLeavesTheText) {
    link->setText({});
    link->SetLinkTarget(QStringLiteral("mailto:?subject=Hi"));
    link->PreSubclassWindow();
    EXPECT_EQ(link->text(), "mailto:?subject=Hi");
    EXPECT_EQ(link->toolTip(), "mailto:?subject=Hi");
    EXPECT_TRUE(link->font().underline());
    // SetUp made the link 200 wide, so a smaller width can only come from the fitting.
    const int fitted = link->width();
    EXPECT_LT(fitted, 200) << "fitted to its text";

    link->SetLinkTarget(QStringLiteral("file:///somewhere/else/README.md"));
    EXPECT_EQ(link->text(), "mailto:?subject=Hi");
    EXPECT_EQ(link->toolTip(), "file:///somewhere/else/README.md");
    EXPECT_EQ(link->width(), fitted);

    // Declared after the fixture's window, it is destroyed first and takes itself off its parent,
    // so the window does not delete it again.
    CHyperLink untargeted(&window);
    untargeted.setText(QStringLiteral("https://example.invalid/"));
    untargeted.PreSubclassWindow();
    EXPECT_EQ(untargeted.LinkTarget(), "https://example.invalid/") << "the text is the target";
}

TEST_F(HyperLinkTest, AFailedOpenShowsTheErrorAndTheLinkIsNotFollowed) {
    link->PreSubclassWindow();
    launcher.outcome = kLaunchNoAssociation;
    // Must exist before the key press, because the box is raised while the key is being handled.
    const CMessageBoxSeam boxes;
    QTest::keyClick(link, Qt::Key_Space);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, CHyperLink::LaunchErrorText(kLaunchNoAssociation));
    EXPECT_EQ(boxes.Shown()[0].type, MB_ICONEXCLAMATION | MB_OK);
    EXPECT_FALSE(link->IsFollowed());
}

}  // namespace
