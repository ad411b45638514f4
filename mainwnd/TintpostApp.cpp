#include "mainwnd/TintpostApp.h"

#include <QApplication>
#include <cstdio>

#include "mainwnd/MainDlg.h"
#include "platform/Display.h"
#include "platform/Messages.h"
#include "platform/TermSignals.h"

int CTintpostApp::Run(int argc, char** argv) {
    const std::string problem = CheckDisplay();
    if (!problem.empty()) {
        std::fprintf(stderr, "tintpost: %s; it needs an X11 desktop session.\n", problem.c_str());
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tintpost"));
    QApplication::setQuitOnLastWindowClosed(false);

    int result = 0;
    {
        CMainDlg dlg;
        AfxSetMainWnd(&dlg);
        const CTermSignals endSignals([&dlg] { dlg.reject(); });
        result = dlg.DoModal();
        AfxSetMainWnd(nullptr);
    }
    (void)result;  // how the window ended does not change the exit status
    return 0;
}
