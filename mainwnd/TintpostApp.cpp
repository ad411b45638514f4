#include "mainwnd/TintpostApp.h"

#include <QApplication>
#include <cstdio>

#include "mainwnd/DesktopServices.h"
#include "mainwnd/MainDlg.h"
#include "platform/Display.h"
#include "platform/Messages.h"
#include "platform/TermSignals.h"

CTintpostApp::CTintpostApp(const SAppServices& services)
    : m_pMainWnd(std::make_unique<CMainDlg>(services)) {
    AfxSetMainWnd(m_pMainWnd.get());
}

CTintpostApp::~CTintpostApp() {
    AfxSetMainWnd(nullptr);
}

void CTintpostApp::Run() {
    CMainDlg& dlg = *m_pMainWnd;
    const CTermSignals endSignals([&dlg] { dlg.reject(); });
    // How the window ended does not change the exit status.
    dlg.DoModal();
}

int CTintpostApp::Main(int argc, char** argv) {
    const std::string problem = CheckDisplay();
    if (!problem.empty()) {
        std::fprintf(stderr, "tintpost: %s; it needs an X11 desktop session.\n", problem.c_str());
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tintpost"));
    QApplication::setQuitOnLastWindowClosed(false);

    SDesktopServices desktop;
    CTintpostApp(desktop.Services()).Run();
    return 0;
}
