// Paces what a window shows to the screen's frames. A window whose model changes faster than a
// screen can show (a clipboard flood brings hundreds of values a second) would otherwise set its
// controls' texts, tell a screen reader and paint again for every value, each shown for a
// fraction of a frame and never seen. With the clock, the model still takes every value at once;
// only the window's views follow it, through one refresh at most once per frame:
// - a change after quiet (no refresh within the last frame) is refreshed at once, as soon as the
//   handlers of that change have all returned, so an isolated change is shown as soon as it can be;
// - changes that come within a frame of the last refresh are taken together into one refresh at
//   that frame's end, which shows what the model holds then: always the newest state.
// While a refresh waits for its frame, the window's painting waits with it: Qt's update requests
// for the window are held back and sent once the refresh has run. So what the handlers write at
// once (the editor's fields) is painted once a frame as well, together with the rest.
// After each paint, once the loop is idle, the clock settles the window's backing store (see
// Settle), so that the next change's first paint does not wait on the X server.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

class QWidget;

class CFrameClock : public QObject {
    Q_OBJECT
public:
    // About one frame of a 60 Hz screen, the slowest in common use: no screen shows more.
    static constexpr int kFrameMs = 16;

    // refresh brings the window's views up to date with its model; it runs on the window's
    // thread, never inside the handler that asked for it. A test may give a longer frame.
    CFrameClock(QWidget* window, std::function<void()> refresh, int frameMs = kFrameMs);
    ~CFrameClock() override;
    CFrameClock(const CFrameClock&) = delete;
    CFrameClock& operator=(const CFrameClock&) = delete;

    // Something the views show has changed in the model.
    void Request();
    // Whether a refresh is due (at once or at the frame's end).
    bool Pending() const { return m_posted || m_timer.isActive(); }
    // Whether the running refresh is one that came at once, after quiet.
    bool RefreshingAfterQuiet() const { return m_afterQuiet; }
    // Whether the refresh that is due comes at once, after quiet (a part the change is done with
    // may then be shown ahead of it).
    bool DueAfterQuiet() const { return m_posted; }
    // Runs a due refresh now, for a reader that must see the newest views (a menu opening).
    void Flush();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refresh(bool afterQuiet);
    // Qt's xcb backing store puts what it painted from shared memory, and before it paints over
    // any of that again it waits for the X server to have read it: a round trip, otherwise paid
    // by the first paint of the next change. Beginning a paint of the whole window and ending it
    // without drawing pays that wait while nothing else is waiting, and changes no pixel.
    void Settle();

    QWidget* m_window;
    std::function<void()> m_refresh;
    int m_frameMs;
    QTimer m_timer;
    QTimer m_settle;  // runs Settle once the loop is idle after a paint
    QElapsedTimer m_lastRefresh;
    bool m_posted = false;      // a refresh at once is on its way through the event loop
    bool m_paintHeld = false;   // an update request of the window waits for the refresh
    bool m_afterQuiet = false;  // the running refresh came at once
};
