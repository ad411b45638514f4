#include "app/TintpostApp.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QLibraryInfo>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app/CommandLine.h"
#include "app/DesktopServices.h"
#include "app/PlatformStartWatch.h"
#include "dialogkit/NestedLoops.h"
#include "mainwnd/MainDlg.h"
#include "platform/freedesktop/DesktopSession.h"
#include "platform/posix/FontFilePages.h"
#include "platform/posix/LocalSingleInstance.h"
#include "platform/posix/TermSignals.h"
#include "platform/x11/Display.h"
#include "res/Resource.h"

namespace {

// How often ending is tried again while a nested loop keeps the main loop from returning.
constexpr int kEndRetryMs = 100;
// How long a start waits for an instance that is ending to be gone, and how often it looks.
constexpr int kEndingWaitMs = 10000;
constexpr unsigned long kEndingPollMs = 50;

// The claim of the single instance. An instance that is ending hangs up on a start without an
// answer; the start waits until that one has given the name up and then runs itself. One still
// there after the bound counts as an instance that does not answer.
std::unique_ptr<CLocalSingleInstance> ClaimInstance(const SInstanceRequest& request,
                                                    ISingleInstance::Start& start) {
    const QDeadlineTimer bound(kEndingWaitMs);
    for (;;) {
        auto instance = std::make_unique<CLocalSingleInstance>();
        start = instance->Claim(request);
        if (start != ISingleInstance::Start::Ending) return instance;
        if (bound.hasExpired()) {
            start = ISingleInstance::Start::NoAnswer;
            return instance;
        }
        QThread::msleep(kEndingPollMs);
    }
}

// What this start asks of an instance that already runs, with the token its starter handed it
// for taking the focus: a Wayland compositor's activation token, else the X11 startup
// notification id.
SInstanceRequest StartRequest(SInstanceRequest::Kind kind) {
    SInstanceRequest request;
    request.kind = kind;
    for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            request.activationToken = value;
            break;
        }
    }
    return request;
}

// Gives the font files' pages back (see FontFilePages.h) once the main window has been painted
// for the first time, and each time it hides: by then Qt holds every glyph it drew, and a window
// that waits in the tray draws nothing.
class CFontPagesRelease : public QObject {
public:
    explicit CFontPagesRelease(QWidget& window) : m_window(window) {
        window.installEventFilter(this);
    }
    ~CFontPagesRelease() override { m_window.removeEventFilter(this); }
    CFontPagesRelease(const CFontPagesRelease&) = delete;
    CFontPagesRelease& operator=(const CFontPagesRelease&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool firstPaint = event->type() == QEvent::Paint && !m_painted;
        if (watched == &m_window && (firstPaint || event->type() == QEvent::Hide)) {
            m_painted = true;
            // After the paint or the hide has run to its end.
            if (!m_queued) {
                m_queued = true;
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        m_queued = false;
                        ReleaseFontFilePages();
                    },
                    Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& m_window;
    bool m_painted = false;
    bool m_queued = false;
};

}  // namespace

CTintpostApp::CTintpostApp(const SAppServices& services)
    : m_pMainWnd(std::make_unique<CMainDlg>(services)) {}

CTintpostApp::~CTintpostApp() = default;

void CTintpostApp::BringUpMainWnd() {
    m_pMainWnd->PostCommand(ID_SHOW_MAIN);
}

void CTintpostApp::OnInstanceRequest(const SInstanceRequest& request) {
    switch (request.kind) {
        case SInstanceRequest::Kind::Show:
            // The window takes the focus with the starter's token: on a desktop that guards the
            // focus (GNOME), a window brought up without it while another program has the focus
            // would only be marked as wanting attention.
            m_pMainWnd->SetActivationToken(request.activationToken);
            BringUpMainWnd();
            break;
        case SInstanceRequest::Kind::Pick:
            // From the event loop, as a click on the pick button would start it: after what the
            // window still has queued, such as hiding at start.
            QMetaObject::invokeMethod(
                m_pMainWnd.get(), [w = m_pMainWnd.get()] { w->StartPick(); }, Qt::QueuedConnection);
            break;
    }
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
    SInstanceRequest::Kind startKind = SInstanceRequest::Kind::Show;
    if (const std::optional<int> status = HandleCommandLine(argc, argv, startKind)) return *status;
    // Before anything of Qt's: in a Wayland session the program runs through XWayland.
    const SSessionChoice session = ChooseSession(SSessionEnv::FromProcess());
    ApplyQtPlatform(session);
    const auto refuse = [&session](const std::string& problem) {
        std::fprintf(stderr, "tintpost: %s.\n", StartRefusal(problem, session.wayland).c_str());
    };
    if (const std::string problem = CheckDisplayName(); !problem.empty()) {
        refuse(problem);
        return 1;
    }
    // Whether the display opens is found out by Qt's own connection to it, rather than by one
    // of ours first that would cost the start a connection: if Qt gives up, the reason is found
    // and told then, alone, as nothing else said until then matters.
    CPlatformStartWatch platformStart([&refuse] {
        const std::string problem = CheckDisplay();
        if (problem.empty()) return false;
        refuse(problem);
        return true;
    });
    // Before anything of our own is made: a start while the program runs on this display hands
    // over to the running instance and ends, so there is never a second clipboard watcher.
    ISingleInstance::Start start = ISingleInstance::Start::First;
    const std::unique_ptr<CLocalSingleInstance> instance =
        ClaimInstance(StartRequest(startKind), start);
    switch (start) {
        case ISingleInstance::Start::First:
            break;
        case ISingleInstance::Start::HandedOver:
            return 0;
        case ISingleInstance::Start::NoAnswer:
        case ISingleInstance::Start::Ending:
            std::fprintf(stderr,
                         "tintpost: Tintpost already runs on this display but does not "
                         "answer.\n");
            return 1;
    }

    QApplication app(argc, argv);
    platformStart.End();
    QApplication::setApplicationName(QStringLiteral("Tintpost"));
    QApplication::setQuitOnLastWindowClosed(false);
    // Every text of the program's own is Chinese, whatever the locale: so are Qt's, in the
    // colour dialog, the message box's buttons and what a screen reader hears. Without the
    // file Qt's texts stay English. The file is mapped, not read.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_zh_CN"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    {
        SDesktopServices desktop(session);
        CTintpostApp tintpost(desktop.Services());
        // Without the name (no private runtime folder, or something else in the socket's place)
        // the program still runs; later starts may then run as instances of their own, which is
        // said.
        instance->Serve(
            [&tintpost](const SInstanceRequest& request) { tintpost.OnInstanceRequest(request); });
        if (!instance->Unguarded().isEmpty()) {
            std::fprintf(stderr,
                         "tintpost: %s, so a later start on this display may run a second "
                         "instance.\n",
                         qPrintable(instance->Unguarded()));
        }
        // A first start with --pick or --show does what it would have asked of a running
        // instance, once the window is set up as the settings say.
        if (argc > 1) tintpost.OnInstanceRequest(StartRequest(startKind));
        const CFontPagesRelease fontPages(tintpost.MainWnd());
        tintpost.Run();
        // The window has gone with the run, and the rest goes now. The end of the application
        // object hands what we own of the clipboard to a clipboard manager, which may keep the
        // process for seconds (xfce4-clipman for five); a start meanwhile runs as the next
        // instance rather than waiting on this one.
        instance->Release();
    }
    return 0;
}
