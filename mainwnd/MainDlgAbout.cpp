// The About box, opened by the About command and by the window menu's About item. A window
// manager's own window menu takes no items from its clients under X11, so the window's menu is a
// context menu of the window's free area, and its item reaches the window as a system command.
// The colour buttons have a context menu of their own, the copy forms, routed from here too.
#include <QContextMenuEvent>

#include "about/AboutDlg.h"
#include "controls/DblClkFlatButton.h"
#include "mainwnd/MainDlg.h"
#include "res/Strings.h"

namespace {
// The window menu's own commands.
constexpr int SC_MINIMIZE = 0xF020;
constexpr int SC_CLOSE = 0xF060;
}  // namespace

void CMainDlg::SetUpSystemMenu() {
    const QString about = res::LoadString(IDS_ABOUTBOX);
    if (about.isEmpty() || !m_menuSystem.CreatePopupMenu()) return;
    m_menuSystem.AppendMenu(CMenu::MF_SEPARATOR);
    m_menuSystem.AppendMenu(CMenu::MF_STRING, IDM_ABOUTBOX, about);
}

void CMainDlg::contextMenuEvent(QContextMenuEvent* e) {
    // Controls that have no menu of their own pass the event on. A click opens this one only on
    // the free area; a key (the Menu key, Shift+F10) at whichever control has the focus.
    const bool mouse = e->reason() == QContextMenuEvent::Mouse;
    // A colour button's own menu copies its slot in the other forms.
    const QWidget* target = mouse ? childAt(e->pos()) : focusWidget();
    for (int n = 1; n <= colour::kSlotCount; ++n) {
        if (target && target == m_btnColor[static_cast<std::size_t>(n - 1)]) {
            e->accept();
            OnCopyAsMenu(n, e->globalPos(), !mouse);
            return;
        }
    }
    if ((mouse && childAt(e->pos())) || !m_menuSystem.Handle()) {
        e->ignore();
        return;
    }
    e->accept();
    const unsigned flags =
        CMenu::TPM_RETURNCMD | (mouse ? 0u : static_cast<unsigned>(CMenu::TPM_FROMKEYBOARD));
    const int chosen = m_menuSystem.TrackPopupMenu(flags, e->globalPos(), this);
    if (chosen != 0) OnSysCommand(chosen);
}

void CMainDlg::OnAbout() {
    CAboutDlg dlg(m_services.launcher, m_services.program);
    dlg.DoModal();
}

void CMainDlg::OnSysCommand(int id) {
    // The low four bits of a system command are the platform's own.
    switch (id & ~0xF) {
        case IDM_ABOUTBOX:
            OnAbout();
            break;
        case SC_MINIMIZE:
            showMinimized();
            break;
        case SC_CLOSE:
            close();
            break;
        default:
            break;
    }
}
