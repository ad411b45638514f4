#include "picker/OverlayDlg.h"

#include <QWidget>

COverlayDlg::COverlayDlg(IInputGrab* grab, IScreen* screen) : m_grab(grab), m_screen(screen) {}

COverlayDlg::~COverlayDlg() {
    Hide();
}

bool COverlayDlg::Show() {
    m_pointerMoved = true;
    m_pointer = m_screen->CursorPos();
    m_picked.reset();
    if (const auto* target = qobject_cast<QWidget*>(m_target.data()))
        m_grab->SetParentWindow(target->window()->windowHandle());
    return m_grab->Begin({[this] { OnLButtonDown(); }, [this](GrabKey key) { OnKeyDown(key); },
                          [this](QPoint p) {
                              m_pointerMoved = true;
                              m_pointer = p;
                              if (m_onMotion) m_onMotion();
                          },
                          [this](QRgb colour) { OnColourPicked(colour); },
                          [this](PickFailure why) {
                              if (m_onAbandoned) m_onAbandoned(why);
                          },
                          m_onGrabThreadMotion});
}

bool COverlayDlg::TakePointerMoved() {
    const bool moved = m_pointerMoved || !m_grab->ReportsPointerMotion();
    m_pointerMoved = false;
    return moved;
}

void COverlayDlg::Hide() {
    m_grab->End();
}

void COverlayDlg::OnLButtonDown() {
    // The target stops picking inside this call and normally hides us already.
    if (m_onPickEnd) m_onPickEnd();
    Hide();
}

void COverlayDlg::OnColourPicked(QRgb colour) {
    m_picked = colour;
    if (m_onPickEnd) m_onPickEnd();
    m_picked.reset();  // without a handler it is not taken
    Hide();
}

void COverlayDlg::OnKeyDown(GrabKey key) {
    // A pick made from the keyboard ends from it too: a grab no key could end would hold the
    // whole desktop until a mouse was found.
    if (key == GrabKey::Take) {
        OnLButtonDown();
        return;
    }
    if (key == GrabKey::Cancel) {
        // Ended as a cancelled desktop picker ends it: nothing taken, everything as it was.
        if (m_onAbandoned) m_onAbandoned(PickFailure::Cancelled);
        Hide();
        return;
    }
    // Every other key sets the pointer, the non-arrows to where it already is.
    QPoint p = m_screen->CursorPos();
    switch (key) {
        case GrabKey::Left:
            p.rx() -= 1;
            break;
        case GrabKey::Up:
            p.ry() -= 1;
            break;
        case GrabKey::Right:
            p.rx() += 1;
            break;
        case GrabKey::Down:
            p.ry() += 1;
            break;
        case GrabKey::Other:
        case GrabKey::Take:
        case GrabKey::Cancel:
            break;
    }
    m_screen->SetCursorPos(p);
}
