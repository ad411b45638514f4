// Entry of every gui test: widgets under the offscreen platform, with the settings and the home
// folder pointed at folders of this run's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    QTemporaryDir home;  // the desktop folder is looked for here
    setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    QTemporaryDir runtime;  // created 0700, as the runtime folder must be
    setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
