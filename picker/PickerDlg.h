// The floating picker window: a tiny always-on-top window with the swatch and the pick button.
// While picking, the window follows the pointer at most once in 10 ms: it shows the pixels
// around it enlarged four times and the colour under it on the pick button, from the grab's own
// thread where the grab reads on one. A left press anywhere ends picking, shows the colour's
// components and hands the colour to the main window (OnPickedColor); so do Return, the
// keypad's Enter and Space, while Escape ends it with nothing taken. Where the desktop picks
// by itself, its colour ends picking in the same way.
#pragma once

#include <QDialog>
#include <QImage>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>

#include "colour/ColorText.h"
#include "picker/MagnifierFrames.h"
#include "picker/PickerOwner.h"
#include "picker/PickerSwatch.h"
#include "platform/InputGrab.h"
#include "platform/QtString.h"
#include "platform/Screen.h"
#include "res/Resource.h"

class CFlatToggleButton;
class COverlayDlg;
class CPickerLiveView;
class ISettings;

class CPickerDlg : public QDialog {
    Q_OBJECT

public:
    // Reports to owner, the main window. Uses, does not own, the owner, the screen, the grab and
    // the settings; all four must outlive it.
    CPickerDlg(IPickerOwner& owner, IScreen& screen, IInputGrab& grab, ISettings& settings,
               QWidget* parent = nullptr);
    ~CPickerDlg() override;

    // Builds the window from its template, hidden, at the position kept in the settings.
    bool Create();

    bool IsPicking() const { return m_picking; }
    // Starts picking as a click on the pick button does; a window that is not shown shows for
    // the pick, with the magnifier, and goes again at its end. A pick that runs already goes on
    // as it is.
    void StartPick();
    // The owner's answer to a click on the pick button: starts picking if the button is
    // latched; nothing otherwise (it never stops picking).
    void OnPickSwitch();
    colour::PackedColor LastColor() const { return m_frames.color; }
    QString ColorText() const { return ToQString(m_frames.text); }

    // One magnifier step; the picking timer calls it, a benchmark may too.
    void OnMagnifierTick();

    // The cancel command does nothing: neither Escape nor the window manager's close (its close
    // box, Alt+F4) takes the window away. Only the picker toggle of the main window does, so
    // the toggle's latched state always says whether the window is shown.
    void reject() override {}

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void OnInitDialog();
    // The overlay's word that the pick ends with a colour: stops, shows it, tells the owner.
    void OnPickEnd();
    void OnPickAbandoned(PickFailure why);
    void EndPicking();
    void HideIfShownForPick();
    void ReportFailure(PickFailure why);
    void TakeColor(colour::PackedColor color);
    void SavePosition();
    // Frames shown from the grab's own thread (see picker/PickerLiveView.h).
    void BeginOffering();
    void EndOffering();
    void OnPointerColour(colour::PackedColor color);
    void OnPointerRest();

    IPickerOwner& m_owner;
    IScreen& m_screen;
    IInputGrab& m_grab;
    ISettings& m_settings;

    QSize m_swatchSize;
    QImage m_pixel;  // the pixel under the pointer at the click
    CPickerSwatch* m_swatch = nullptr;
    CFlatToggleButton* m_btnPick = nullptr;
    std::unique_ptr<COverlayDlg> m_overlay;
    // The magnifier's timer, running only while picking. Where the grab reports pointer motion it
    // runs once, only for a move made too soon after the last frame, so a still pointer costs
    // nothing.
    QTimer m_timer;
    SMagnifierFrames m_frames;  // those shown on this thread
    std::unique_ptr<CPickerLiveView> m_live;
    // What the swatch showed and the colour taken last, as a pick started: an abandoned pick
    // leaves them so.
    struct BeforePick {
        CPickerSwatch::Mode mode = CPickerSwatch::Mode::Text;
        colour::PackedColor color = 0;
        std::string text;
    } m_beforePick;
    // What a screen reader reads of the pick button while picking: the colour under the
    // pointer, named once the pointer has rested a period on it. The watch is woken once by the
    // first new colour after each rest (CPickerLiveView::TellPointerColour), so a moving pointer
    // costs no wake-up per move and a still one none at all.
    colour::PackedColor m_restColour = 0;  // the colour at the last look
    QTimer m_tmRest;
    bool m_offering = false;
    bool m_picking = false;
    bool m_shownForPick = false;  // shown by StartPick for the pick alone
    bool m_created = false;

    // Dragging by the client area.
    bool m_dragArmed = false;
    bool m_manualDrag = false;
    QPoint m_dragStart;
    QPoint m_dragOrigin;
};
