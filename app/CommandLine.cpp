#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QStringList>
#include <cstdio>

#include "about/VersionBlock.h"
#include "platform/freedesktop/DesktopSession.h"
#include "platform/posix/ProgramFile.h"
#include "res/Resource.h"
#include "res/Strings.h"

std::optional<int> HandleCommandLine(int argc, char** argv) {
    if (argc <= 1) return std::nullopt;
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption diagnose(QStringLiteral("diagnose"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(diagnose);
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
        // What a start in this environment would choose; nothing is connected to.
        std::fputs(DescribeSession(ChooseSession(SSessionEnv::FromProcess())).c_str(), stdout);
        return 0;
    }
    return std::nullopt;
}
