// The application object and the program's composition root: the program's entry builds the
// desktop's real services once and hands them to the application object, which builds the main
// window with them and runs it until it ends. Tests build an application object with services
// of their own.
#pragma once

#include <memory>

#include "mainwnd/AppServices.h"
#include "platform/SingleInstance.h"

class CMainDlg;

class CTintpostApp {
public:
    explicit CTintpostApp(const SAppServices& services);
    ~CTintpostApp();
    CTintpostApp(const CTintpostApp&) = delete;
    CTintpostApp& operator=(const CTintpostApp&) = delete;

    CMainDlg& MainWnd() { return *m_pMainWnd; }
    // A later start of the program asks for the main window: it is shown, restored if
    // minimised, raised and activated, through the window's own show command.
    void BringUpMainWnd();
    // What a later start asked of this instance: the main window brought up, with the focus
    // asked for through the request's activation token, or a pick started as the floating
    // window's pick button starts one (where one is running already, nothing changes).
    void OnInstanceRequest(const SInstanceRequest& request);
    // Shows the main window and runs until it ends; SIGTERM, SIGINT and SIGHUP end it as Escape
    // does, so the program always ends through the event loop (a clipboard manager then gets
    // what we last copied). Open popup menus and modal dialogs are cancelled first, as their
    // own loops would otherwise keep the main one from returning.
    void Run();

    // The program: checks the display, hands over to an instance that already runs on it, else
    // makes the Qt application and the real services, and runs.
    static int Main(int argc, char** argv);

private:
    std::unique_ptr<CMainDlg> m_pMainWnd;
};
