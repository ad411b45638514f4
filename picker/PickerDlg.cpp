#include "picker/PickerDlg.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>
#include <QWindow>
#include <optional>
#include <qdrawutil.h>

#include "controls/FlatToggleButton.h"
#include "dialogkit/DialogTemplate.h"
#include "dialogkit/Menu.h"
#include "picker/OverlayDlg.h"
#include "picker/PickerGeometry.h"
#include "picker/PickerLiveView.h"
#include "picker/PickerSwatch.h"
#include "platform/PackedColor.h"
#include "platform/Settings.h"
#include "res/DialogTemplates.h"
#include "res/Strings.h"

namespace {

QList<SScreenScale> ScreenScales() {
    QList<SScreenScale> scales;
    for (const QScreen* screen : QGuiApplication::screens())
        scales.push_back({screen->geometry(), screen->devicePixelRatio()});
    return scales;
}

// How long the pointer rests on a colour before the pick button is named after it: a reader
// hears where it is a few times a second at most.
constexpr int kRestPeriodMs = 250;

}  // namespace

CPickerDlg::CPickerDlg(IPickerOwner& owner, IScreen& screen, IInputGrab& grab, ISettings& settings,
                       QWidget* parent)
    : QDialog(parent), m_owner(owner), m_screen(screen), m_grab(grab), m_settings(settings) {
    m_overlay = std::make_unique<COverlayDlg>(&m_grab, &m_screen);
    m_timer.setInterval(kMagnifierPeriodMs);
    connect(&m_timer, &QTimer::timeout, this, &CPickerDlg::OnMagnifierTick);
    // Where the grab reports motion, a move is shown at once unless a frame was shown less
    // than a period ago; then one tick at the period's end shows the last of the moves made
    // meanwhile. No tick runs without a move to show.
    m_overlay->SetPointerMotionHandler([this] {
        if (!m_picking || m_timer.isActive()) return;
        const qint64 rest =
            m_frames.sinceFrame.isValid() ? kMagnifierPeriodMs - m_frames.sinceFrame.elapsed() : 0;
        if (rest > 0) {
            m_timer.start(static_cast<int>(rest));
            return;
        }
        OnMagnifierTick();
    });
    m_overlay->SetPickEndHandler([this] { OnPickEnd(); });
    m_overlay->SetAbandonHandler([this](PickFailure why) { OnPickAbandoned(why); });
    m_tmRest.setSingleShot(true);
    m_tmRest.setInterval(kRestPeriodMs);
    connect(&m_tmRest, &QTimer::timeout, this, &CPickerDlg::OnPointerRest);
}

CPickerDlg::~CPickerDlg() {
    // Never leave the screen's input grabbed behind us.
    m_timer.stop();
    m_overlay->Hide();
    SavePosition();
}

bool CPickerDlg::Create() {
    if (m_created) return true;
    const DialogTemplate& tmpl = res::PickerDialogTemplate();
    const QFont font = DialogFont(tmpl);
    setFont(font);
    const DialogBaseUnits base = BaseUnitsForFont(font);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // It has no caption to show, but a screen reader names every window.
    setAccessibleName(res::LoadString(IDS_ACC_PICKER_WINDOW));
    // No decoration comes from the window manager: the window draws its own frame around the
    // template's client area and places the controls inside it.
    const int border = res::kPickerDialogFrame + res::kPickerClientEdge;
    setFixedSize(DialogUnitsToPixels(QSize(tmpl.cx, tmpl.cy), base) +
                 QSize(2 * border, 2 * border));
    const auto make = [this](const ControlTemplate& c) -> QWidget* {
        if (c.id == IDC_PICK) {
            m_btnPick = new CFlatToggleButton(this);
            m_btnPick->setText(QString::fromUtf8(c.text));
            connect(m_btnPick, &CFlatToggleButton::ToggleClicked, this,
                    [this](int id) { m_owner.OnToggleClicked(id); });
            return m_btnPick;
        }
        if (c.id == IDC_SWATCH) return m_swatch = new CPickerSwatch(this);
        return nullptr;
    };
    CreateControls(tmpl, base, make, QPoint(border, border));
    OnInitDialog();
    m_created = true;
    return true;
}

void CPickerDlg::OnInitDialog() {
    const QString tip = res::LoadString(IDS_TIP_PICK);
    m_btnPick->SetTipText(&tip, true);
    // Where it was last time; without a record, the screen's top-left corner, out of the way of
    // the main window, which opens in the middle. A place on a monitor that is gone, or far off
    // the screen, is brought back onto it: without a window manager it could not be reached.
    // The place is kept in the window system's pixels.
    const QPoint saved =
        FromDevicePixels(m_settings.ReadPickerPosition().value_or(QPoint(0, 0)), ScreenScales());
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) areas << screen->availableGeometry();
    move(PlaceOnScreen(QRect(saved, size()), areas));
    m_swatchSize = m_swatch->size();
    m_live = std::make_unique<CPickerLiveView>(m_screen, *m_swatch, *m_btnPick, m_swatchSize);
    m_live->SetRestWatchHandler([this] {
        if (!m_picking) return;
        m_restColour = m_live->PointerColour();
        m_tmRest.start();
    });
    m_swatch->SetDirectPainter(m_screen.DirectPainter());
    m_btnPick->SetDirectPainter(m_screen.DirectPainter());
    m_overlay->SetTargetWindow(this);
    m_swatch->SetText(res::LoadString(IDS_PICKER_HINT));
}

void CPickerDlg::StartPick() {
    if (!m_btnPick || IsPicking()) return;
    // A pick from a key while the window is put away: the window shows for the pick, since its
    // swatch is the magnifier, and goes again when the pick ends. Where the desktop picks there
    // is nothing to show.
    m_shownForPick = !isVisible() && !m_overlay->PicksColour();
    if (m_shownForPick) show();
    m_btnPick->SetLatched(1);
    OnPickSwitch();
    if (!m_picking) HideIfShownForPick();
}

void CPickerDlg::HideIfShownForPick() {
    if (!m_shownForPick) return;
    m_shownForPick = false;
    hide();
}

void CPickerDlg::OnPickSwitch() {
    if (!m_btnPick || !m_btnPick->IsLatched()) return;
    // A second start while picking would only restart what already runs.
    if (IsPicking()) return;
    m_beforePick = {m_swatch->GetMode(), m_frames.color, m_frames.text};
    BeginOffering();
    // Without the screen's input, clicks would go to other programs: stay idle and show it.
    if (!m_overlay->Show()) {
        EndOffering();
        m_btnPick->SetLatched(0);
        ReportFailure(m_overlay->Refusal());
        return;
    }
    m_picking = true;
    // Named after the colour the button shows until the first frame tells another.
    OnPointerColour(m_frames.color);
    // Where the desktop picks, nothing here can follow the pointer: the window stays as it is
    // until the colour comes.
    if (m_overlay->PicksColour()) {
        EndOffering();
        return;
    }
    // The grab's thread shows the first frame as it starts, and one per move from then on.
    if (m_offering && m_overlay->ReadsOnItsThread()) {
        m_live->ShowMagnifier();
        return;
    }
    EndOffering();
    m_timer.setSingleShot(m_overlay->ReportsPointerMotion());
    m_timer.start(kMagnifierPeriodMs);
    m_swatch->ShowText();
}

void CPickerDlg::OnPickAbandoned(PickFailure why) {
    if (!m_picking) return;
    EndPicking();
    // The swatch and the colour go back to what they were before the pick: what the magnifier
    // read meanwhile was never taken.
    m_frames.color = m_beforePick.color;
    m_frames.text = m_beforePick.text;
    if (m_beforePick.mode == CPickerSwatch::Mode::Readout)
        m_swatch->ShowReadout(m_frames.color, ColorText());
    else
        m_swatch->ShowText();
    ReportFailure(why);
}

void CPickerDlg::ReportFailure(PickFailure why) {
    // A busy grab, a cancel or a failed answer leave everything as it was; a missing picker is
    // something the user can only learn from us. It is said where the pick was asked for, in a
    // tip under the window (the window is too small for the words), and by the main window,
    // whose status line keeps it.
    if (why != PickFailure::NoPicker) return;
    if (isVisible())
        QToolTip::showText(mapToGlobal(QPoint(0, height())), res::LoadString(IDS_NO_PICK_PORTAL),
                           this);
    m_owner.OnPickRefused(IDS_NO_PICK_PORTAL);
}

void CPickerDlg::OnPickEnd() {
    if (!m_btnPick) return;
    if (const std::optional<QRgb> picked = m_overlay->TakePickedColour()) {
        TakeColor(ToPacked(QColor(*picked)));
    } else {
        // The screen may have changed under a still pointer since the last tick read it: what
        // is picked is the pixel under the pointer now, at the cost of one pixel per pick.
        const QPoint p = m_screen.CursorPos();
        if (m_screen.ReadRect(QRect(p, QSize(1, 1)), m_pixel))
            TakeColor(ToPacked(QColor(m_pixel.pixel(0, 0))));
    }
    EndPicking();
    m_swatch->ShowReadout(m_frames.color, ColorText());
    m_owner.OnPickedColor(m_frames.color);
}

// Both ways a pick ends, with a colour or abandoned, leave the window idle: the button up with
// its own caption, no magnifier tick and the screen's input given back.
void CPickerDlg::EndPicking() {
    // The grab's thread, if any, ends first: no frame comes after this.
    m_overlay->Hide();
    EndOffering();
    m_btnPick->SetLatched(0);
    m_picking = false;
    m_timer.stop();
    m_tmRest.stop();
    m_live->StopRestWatch();
    m_btnPick->setAccessibleName(QString());
    m_btnPick->ShowLiveCaption(QString());
    m_btnPick->setText(res::LoadString(IDS_PICK));
    HideIfShownForPick();
}

void CPickerDlg::OnPointerColour(colour::PackedColor color) {
    m_live->TellPointerColour(color);
}

// A period after the last look: a pointer still on the same colour names the button after it;
// one that moved on is looked at again a period later.
void CPickerDlg::OnPointerRest() {
    if (!m_picking) return;
    const colour::PackedColor now = m_live->PointerColour();
    if (now != m_restColour) {
        m_restColour = now;
        m_tmRest.start();
        return;
    }
    const QString name =
        res::LoadString(IDS_ACC_PICKING).arg(ToQString(colour::ColorTextFromPacked(now)));
    if (m_btnPick->accessibleName() != name) m_btnPick->setAccessibleName(name);
    // A colour that came between the look and the end of the watch keeps it going.
    if (!m_live->EndRestWatch(now)) {
        m_restColour = m_live->PointerColour();
        m_tmRest.start();
    }
}

// A pointer move then costs one wake-up of the grab's thread and none of this one.
void CPickerDlg::BeginOffering() {
    m_offering = m_live->Begin(m_frames, m_screen.CursorPos());
    if (!m_offering) {
        m_overlay->SetGrabThreadMotionHandler(nullptr);
        return;
    }
    m_overlay->SetGrabThreadMotionHandler(m_live->GrabThreadMotionHandler());
}

void CPickerDlg::EndOffering() {
    if (!std::exchange(m_offering, false)) return;
    m_frames.last = m_live->End();
}

void CPickerDlg::OnMagnifierTick() {
    if (!m_overlay->TakePointerMoved()) {
        // The next motion starts the timer again.
        if (m_overlay->ReportsPointerMotion()) m_timer.stop();
        return;
    }
    const QPoint p =
        m_overlay->ReportsPointerMotion() ? m_overlay->ReportedPointer() : m_screen.CursorPos();
    // Where the pointer is asked for, a still one costs that query alone.
    const std::optional<colour::PackedColor> color = m_frames.Read(m_screen, p, m_swatchSize);
    if (!color) return;
    TakeColor(*color);
    m_swatch->ShowMagnified(&m_frames.image);
}

void CPickerDlg::TakeColor(colour::PackedColor color) {
    if (!m_frames.Take(color)) return;
    m_btnPick->ShowLiveCaption(ColorText());
    if (m_picking) OnPointerColour(color);
}

void CPickerDlg::paintEvent(QPaintEvent*) {
    // A raised dialog frame, and inside it, past a band of the face colour, a sunken edge
    // around the client area.
    QPainter p(this);
    qDrawWinPanel(&p, rect(), palette(), false);
    const int edge = res::kPickerDialogFrame;
    qDrawWinPanel(&p, rect().adjusted(edge, edge, -edge, -edge), palette(), true);
}

void CPickerDlg::SavePosition() {
    if (m_created) m_settings.WritePickerPosition(ToDevicePixels(pos(), ScreenScales()));
}

void CPickerDlg::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        m_dragArmed = true;
        m_manualDrag = false;
        m_dragStart = e->globalPosition().toPoint();
        m_dragOrigin = pos();
    }
    QDialog::mousePressEvent(e);
}

void CPickerDlg::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton) || !m_dragArmed) return QDialog::mouseMoveEvent(e);
    const QPoint delta = e->globalPosition().toPoint() - m_dragStart;
    if (!m_manualDrag) {
        // The move starts on the first real motion, not on the press, so that a double-click
        // reaches us rather than the window manager's move loop.
        if (delta.manhattanLength() < QApplication::startDragDistance()) return;
        if (windowHandle() && windowHandle()->startSystemMove()) {
            m_dragArmed = false;
            return;
        }
        // No window manager that moves windows for us: follow the pointer ourselves.
        m_manualDrag = true;
    }
    move(m_dragOrigin + delta);
}

void CPickerDlg::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        m_dragArmed = false;
        m_manualDrag = false;
    } else if (e->button() == Qt::RightButton &&
               !m_btnPick->geometry().contains(e->position().toPoint())) {
        // A right release over the pick button is the button's, as on any push button, even
        // though the button passes it on to us.
        m_owner.OnShowCopyMenu(QCursor::pos(), false);
    }
    QDialog::mouseReleaseEvent(e);
}

// A right release opens the copy menu (mouseReleaseEvent); a key asks for it at the focused
// control.
void CPickerDlg::contextMenuEvent(QContextMenuEvent* e) {
    if (e->reason() == QContextMenuEvent::Mouse) {
        e->ignore();
        return;
    }
    e->accept();
    m_owner.OnShowCopyMenu(e->globalPos(), true);
}

void CPickerDlg::keyPressEvent(QKeyEvent* e) {
    // The Menu key comes as a context-menu request by itself; Shift+F10 is made one here.
    if (SendContextMenuKey(this, e)) return;
    QDialog::keyPressEvent(e);
}

void CPickerDlg::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) m_owner.OnToggleMain();
    QDialog::mouseDoubleClickEvent(e);
}
