// Fails the running test, and closes the window, when a modal window is still open a while after
// it appeared. A test that leaves a dialog's own loop running would otherwise wait in it until
// CTest's timeout ends the whole executable, without a word of which test or window it was; this
// way the test fails, the loop ends as a cancel would, and the run goes on.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <vector>

class ModalWatchdog {
public:
    explicit ModalWatchdog(std::chrono::milliseconds limit = std::chrono::seconds(5));
    ModalWatchdog(const ModalWatchdog&) = delete;
    ModalWatchdog& operator=(const ModalWatchdog&) = delete;

private:
    struct SOpen {
        QPointer<QWidget> window;
        QElapsedTimer since;
    };
    void Look();

    std::chrono::milliseconds m_limit;
    std::vector<SOpen> m_open;
    QTimer m_timer;
};
