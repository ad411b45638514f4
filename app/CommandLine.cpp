#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <string>

#include "about/VersionBlock.h"
#include "platform/freedesktop/DesktopSession.h"
#include "platform/posix/ProgramFile.h"
#include "platform/wayland/DataControl.h"
#include "platform/x11/Display.h"
#include "res/Resource.h"
#include "res/Strings.h"

namespace {

// A compositor answers a connection's first question within milliseconds; one that takes longer
// is as good as absent for the clipboard.
constexpr std::chrono::milliseconds kProbeTimeout{2000};

}  // namespace

std::optional<int> HandleCommandLine(int argc, char** argv, SInstanceRequest::Kind& startKind) {
    startKind = SInstanceRequest::Kind::Show;
    if (argc <= 1) return std::nullopt;
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption diagnose(QStringLiteral("diagnose"));
    const QCommandLineOption pick(QStringLiteral("pick"));
    const QCommandLineOption show(QStringLiteral("show"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(diagnose);
    parser.addOption(pick);
    parser.addOption(show);
    const QByteArray usage = res::LoadString(IDS_USAGE).toUtf8();
    if (!parser.parse(args) || !parser.positionalArguments().isEmpty()) {
        const QString why = parser.errorText().isEmpty()
                                ? QStringLiteral("unexpected argument '%1'")
                                      .arg(parser.positionalArguments().constFirst())
                                : parser.errorText();
        std::fprintf(stderr, "tintpost: %s\n%s", why.toLocal8Bit().constData(), usage.constData());
        return 2;
    }
    if (parser.isSet(help)) {
        std::fputs(usage.constData(), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("%s\n", VersionLine(CVersionBlock(CProgramFile())).c_str());
        return 0;
    }
    if (parser.isSet(diagnose)) {
        // What a start in this environment would choose. Only a Wayland compositor is asked, for
        // what it offers for the clipboard; no display is connected to.
        const SSessionChoice session = ChooseSession(SSessionEnv::FromProcess());
        // A start sets Qt's platform before it looks at the display; so does this, as it ends
        // right after.
        ApplyQtPlatform(session);
        if (const std::string problem = CheckDisplayName(); !problem.empty()) {
            std::fputs(DescribeSession(session, {}, StartRefusal(problem, session.wayland)).c_str(),
                       stdout);
            return 1;
        }
        const std::string clipboard =
            session.wayland ? DescribeDataControl(ProbeDataControl(kProbeTimeout)) : std::string();
        std::fputs(DescribeSession(session, clipboard).c_str(), stdout);
        return 0;
    }
    if (parser.isSet(pick) && parser.isSet(show)) {
        std::fprintf(stderr, "tintpost: --pick and --show ask for different things\n%s",
                     usage.constData());
        return 2;
    }
    if (parser.isSet(pick)) startKind = SInstanceRequest::Kind::Pick;
    return std::nullopt;
}

std::string StartRefusal(const std::string& problem, bool waylandSession) {
    return problem + "; it needs an X11 desktop session" + (waylandSession ? " or XWayland" : "");
}
