#include "mainwnd/TintpostApp.h"

#include <QApplication>
#include <cstdio>

#include "mainwnd/DesktopServices.h"
#include "mainwnd/MainDlg.h"
#include "platform/Display.h"
#include "platform/LocalSingleInstance.h"
#include "platform/Menu.h"
#include "platform/Messages.h"
#include "platform/TermSignals.h"
#include "res/Resource.h"

CTintpostApp::CTintpostApp(const SAppServices& services)
    : m_pMainWnd(std::make_unique<CMainDlg>(services)) {
    AfxSetMainWnd(m_pMainWnd.get());
}

CTintpostApp::~CTintpostApp() {
    AfxSetMainWnd(nullptr);
}

void CTintpostApp::BringUpMainWnd() {
    PostMessage(m_pMainWnd.get(), WM_COMMAND, ID_SHOW_MAIN, 0);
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
    // Before anything of our own is made: a start while the program runs on this display hands
    // over to the running instance and ends, so there is never a second clipboard watcher.
    CLocalSingleInstance instance;
    switch (instance.Claim()) {
        case ISingleInstance::Start::First:
            break;
        case ISingleInstance::Start::HandedOver:
            return 0;
        case ISingleInstance::Start::NoAnswer:
            std::fprintf(stderr,
                         "tintpost: Tintpost already runs on this display but does not "
                         "answer.\n");
            return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tintpost"));
    QApplication::setQuitOnLastWindowClosed(false);

    SDesktopServices desktop;
    CTintpostApp tintpost(desktop.Services());
    // Without the name (no private runtime folder) the program still runs; later starts then
    // run as instances of their own.
    instance.Serve([&tintpost] { tintpost.BringUpMainWnd(); });
    tintpost.Run();
    return 0;
}
