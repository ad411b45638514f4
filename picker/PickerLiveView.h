// What the floating window shows live while it picks, from whichever thread shows it: the
// magnifier's frames on the swatch, the colour under the pointer on the pick button, and that
// colour for the watch that names the button to a screen reader.
//
// Which code runs on which thread, for the whole program:
// - Our code has one thread besides the GUI thread: the X11 grab's, while a grab lasts. It
//   reads the grab's own connection (platform/x11/X11InputGrab) and tells each pointer move to
//   one handler, this class's OnGrabThreadMotion; presses and keys it hands to the GUI thread
//   (COverlayDlg). All the rest of ours runs on the GUI thread, the widgets (CPickerSwatch,
//   CFlatToggleButton and every other) among it. Qt's own threads (its X event reader, its
//   D-Bus thread, its pool) run none of ours, and the end signals' handler only writes a byte
//   for the event loop (platform/posix/TermSignals).
// - On that thread, beside the grab's own loop, this class alone runs: it keeps the
//   magnifier's pace, reads the pixels (IScreen::ReadRect), and puts the frame and the caption
//   straight onto the screen (IDirectPainter::PutAt, Flush; the X11 painter puts on Qt's own
//   connection). It calls no widget.
// - What both threads use is here, under m_lock: the last pixels and caption, the swatch's and
//   the button's spots and the button's faces, which are taken on the GUI thread from the
//   widgets' own events (paint, move, resize, show, hide), and the rest watch's colour. What the
//   grab's thread can't show (no spot, a caption the glyphs can't put together) goes to the GUI
//   thread in a queued call, which shows it through the widgets.
// - Begin runs before the grab's thread starts and End after it was joined (IInputGrab::End),
//   so the pace and the pixels read are that thread's own and need no lock.
// Where the grab has no thread of its own, none of this runs: the picker's timer shows every
// frame through the widgets on the GUI thread.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <mutex>
#include <optional>

#include "colour/ColorText.h"
#include "controls/CaptionFaces.h"
#include "picker/MagnifierFrames.h"
#include "platform/DirectPainter.h"

class CFlatToggleButton;
class CPickerSwatch;
class IScreen;
class QWindow;

class CPickerLiveView : public QObject {
public:
    // Uses, does not own, the screen and the widgets; all must outlive it. Frames read `readSize`
    // pixels square around the pointer, whatever the swatch's size is later.
    CPickerLiveView(IScreen& screen, CPickerSwatch& swatch, CFlatToggleButton& button,
                    QSize readSize);

    // GUI thread, before the grab starts: the pick goes on from what `frames` last read and the
    // pointer's place. False, with nothing begun, where nothing can be put straight onto the
    // screen.
    bool Begin(const SMagnifierFrames& frames, QPoint pointer);
    // GUI thread, once the grab's thread has started: the swatch is the magnifier from now on.
    void ShowMagnifier();
    // GUI thread, once the grab's thread has ended: where the last frame was read.
    QPoint End();

    // The handler the grab's thread tells the moves to
    // (InputGrabHandlers::onPointerMotionOnGrabThread).
    std::function<int(std::optional<QPoint>)> GrabThreadMotionHandler();

    // Either thread: the colour under the pointer is now `colour`. The first new colour after
    // each rest starts the GUI thread's watch through the handler, once, so a moving pointer
    // costs that thread no wake-up per move.
    void TellPointerColour(colour::PackedColor colour);
    void SetRestWatchHandler(std::function<void()> handler) { m_onRestWatch = std::move(handler); }
    // GUI thread: the colour now; the watch ends where the pointer still rests on `rest` (false
    // where it has moved on, and the watch goes on); a pick's end stops it.
    colour::PackedColor PointerColour() const;
    bool EndRestWatch(colour::PackedColor rest);
    void StopRestWatch();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The grab's thread. A move within a period of the last frame waits for the period's end,
    // when the last of the moves made meanwhile is shown.
    int OnGrabThreadMotion(std::optional<QPoint> moved);
    void ShowFrame(QPoint p);
    // GUI thread.
    void FollowSwatch();
    void FollowButton();
    void HandToPaint(const QObject* widget);
    // The last pixels read into m_guiSource; false before the first.
    bool TakeSource();
    void ShowLeftOver(bool caption, bool frame);
    void PutAgain();
    // Either thread, with the lock held.
    bool PutFrame();
    bool PutCaption();

    IScreen& m_screen;
    CPickerSwatch& m_swatch;
    CFlatToggleButton& m_button;
    const QSize m_readSize;
    IDirectPainter* m_painter = nullptr;

    // The grab's thread's own from Begin to End.
    struct {
        std::optional<QPoint> pending;  // the last move not shown yet
        SMagnifierFrames frames;
    } m_onGrabThread;

    // The GUI thread's own.
    std::function<void()> m_onRestWatch;
    bool m_putAgainDue = false;
    QImage m_guiSource;  // the pixels the swatch paints from
    QPointer<QWindow> m_window;
    QMetaObject::Connection m_onAboutToBlock;

    mutable std::mutex m_lock;  // guards everything below
    bool m_showing = false;
    QImage m_source;  // the last pixels read; null before the first
    QImage m_frame;
    IDirectPainter::Spot m_swatchSpot;
    QSize m_swatchSize;
    qreal m_swatchRatio = 1;
    QString m_caption;  // null before the first new colour
    IDirectPainter::Spot m_buttonSpot;
    CCaptionFaces m_faces;
    colour::PackedColor m_pointerColour = 0;
    bool m_watchingRest = false;
};
