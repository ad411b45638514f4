// Ending the program from outside while a popup or a modal dialog runs its own loop: every such
// loop ends as a cancel would, and the code after it leaves things as they were.
#include "dialogkit/NestedLoops.h"

#include <QColorDialog>
#include <QCursor>
#include <QMenu>
#include <QTimer>

#include "gui/MainDlgFixture.h"

namespace {

// Runs `opened` once the nested loop that `open` starts is running, then ends every nested loop.
void EndWhileOpen(const std::function<void()>& open, const std::function<void()>& opened) {
    QTimer::singleShot(0, [opened] {
        opened();
        EndNestedLoops();
    });
    open();
}

}  // namespace

TEST_F(MainWindow, EndingNestedLoopsCancelsTheCopyMenuAndTheColourDialog) {
    Copy("not a colour");
    const QString editor = Editor();

    bool menuShown = false;
    EndWhileOpen([&] { FloatWndOwner().OnShowCopyMenu(QCursor::pos(), false); },
                 [&] { menuShown = qobject_cast<QMenu*>(QApplication::activePopupWidget()); });
    EXPECT_TRUE(menuShown);
    // Its three items for the floating window are gone again, and nothing was chosen.
    EXPECT_EQ(dlg->CopyMenu().GetMenuItemCount(), 8);
    QCoreApplication::processEvents();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "not a colour");

    // The dialog with a colour chosen but not confirmed, and a popup of its own above it.
    bool bothShown = false;
    QMenu popup;
    popup.addAction(QStringLiteral("item"));
    EndWhileOpen([&] { ReportDoubleClick(ColorId(1)); },
                 [&] {
                     auto* d = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
                     ASSERT_NE(d, nullptr);
                     d->setCurrentColor(QColor(1, 2, 3));
                     QTimer::singleShot(0, [&] {
                         bothShown = QApplication::activePopupWidget() == &popup;
                         EndNestedLoops();
                     });
                     EXPECT_EQ(popup.exec(QPoint(10, 10)), nullptr);
                 });
    EXPECT_TRUE(bothShown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(Editor(), editor);
    EXPECT_EQ(Slot(1), "#FF0000");
}
