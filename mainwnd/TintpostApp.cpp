#include "mainwnd/TintpostApp.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "mainwnd/DesktopServices.h"
#include "mainwnd/MainDlg.h"
#include "platform/Display.h"
#include "platform/Messages.h"
#include "platform/NestedLoops.h"
#include "platform/TermSignals.h"

namespace {
constexpr int kEndRetryMs = 100;
}  // namespace

CTintpostApp::CTintpostApp(const SAppServices& services)
    : m_pMainWnd(std::make_unique<CMainDlg>(services)) {
    AfxSetMainWnd(m_pMainWnd.get());
}

CTintpostApp::~CTintpostApp() {
    AfxSetMainWnd(nullptr);
}

void CTintpostApp::Run() {
    CMainDlg& dlg = *m_pMainWnd;
    // Code that runs after a nested loop has ended may open another one (a message about what
    // it was doing); ending goes on until the main loop has returned.
    QTimer ending;
    ending.setInterval(kEndRetryMs);
    const auto end = [&dlg] {
        EndNestedLoops(&dlg);
        dlg.reject();
    };
    QObject::connect(&ending, &QTimer::timeout, end);
    const CTermSignals endSignals([&] {
        end();
        ending.start();
    });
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
