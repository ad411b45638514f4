// Entry of every gui test: widgets under the offscreen platform, with the settings, the home and
// the runtime folder pointed at folders of each test's own, and a watchdog over modal windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "gui/ModalWatchdog.h"
#include "gui/TestFolders.h"
#include "gui/TestFoldersListener.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // For what the application object does before the first test and after the last.
    const TestFolders run;
    QApplication app(argc, argv);
    const ModalWatchdog watchdog;
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestFoldersListener);
    return RUN_ALL_TESTS();
}
