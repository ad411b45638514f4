#include "platform/freedesktop/DesktopLauncher.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <string_view>

#include "platform/freedesktop/DesktopEntry.h"
#include "platform/freedesktop/FreedesktopLog.h"

namespace launch {

int XdgOpenOutcome(bool crashed, int exitCode) {
    if (crashed) return -1;
    switch (exitCode) {
        case 0:
            return kLaunched;
        case 2:  // a file named on the command line does not exist
            return kLaunchFileNotFound;
        case 3:  // no program for it, or a tool xdg-open needs is missing
            return kLaunchNoAssociation;
        case 4:  // the program it chose failed
            return kLaunchAssocInvalid;
        case 5:  // the file cannot be read
            return kLaunchAccessDenied;
        default:  // 1, a syntax error, has no counterpart; its number is shown
            return exitCode;
    }
}

std::optional<QString> HandlerTarget(const QString& target) {
    const QUrl url = target.startsWith(u'/') ? QUrl::fromLocalFile(target) : QUrl(target);
    if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
    // QUrl encodes spaces, quotes, backticks, backslashes and everything outside ASCII. Of the
    // characters a URL may carry raw, these are shell syntax too and no common scheme gives them
    // a meaning of their own; the query's delimiters (& ; =) carry the URL's and stay.
    const auto quiet = [](const QString& encoded) {
        constexpr std::string_view kShellSyntax = "$()'!*";
        QByteArray out;
        for (const char c : encoded.toLatin1()) {
            if (kShellSyntax.find(c) != std::string_view::npos) {
                out += '%' + QByteArray(1, c).toHex().toUpper();
            } else {
                out += c;
            }
        }
        return QString::fromLatin1(out);
    };
    if (!url.isLocalFile()) return quiet(url.toString(QUrl::FullyEncoded));
    // A file name has no delimiters but the slash, so every other byte outside the unreserved
    // set is encoded.
    QString file = QStringLiteral("file://") + url.host(QUrl::FullyEncoded) +
                   QString::fromLatin1(QUrl::toPercentEncoding(url.path(QUrl::FullyDecoded), "/"));
    if (url.hasQuery()) file += u'?' + quiet(url.query(QUrl::FullyEncoded));
    if (url.hasFragment()) file += u'#' + quiet(url.fragment(QUrl::FullyEncoded));
    return file;
}

std::optional<QStringList> HandlerCommand(const QStringList& exec, const QString& target) {
    const std::optional<QString> url = HandlerTarget(target);
    if (!url) return std::nullopt;
    QStringList argv = desktop::ExpandFieldCodes(exec, *url);
    if (!desktop::TakesTarget(exec)) argv << *url;
    if (argv.size() < 2 || argv.front().isEmpty()) return std::nullopt;
    return argv;
}

QString FindDesktopEntry(const QString& id) {
    if (!id.endsWith(QLatin1String(".desktop")) || id.contains(u'/') || id.startsWith(u'.'))
        return {};
    // An entry in a subfolder has its path's slashes turned into dashes in its id.
    QString relative = id;
    for (;;) {
        QString found = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, relative);
        if (!found.isEmpty() && QFileInfo(found).isFile()) return found;
        const qsizetype dash = relative.indexOf(u'-');
        if (dash <= 0) return {};
        relative[dash] = u'/';
    }
}

}  // namespace launch

namespace {

// One launch, from xdg-open through the fallback to its outcome. It lives as long as one of its
// programs runs or the outcome is not yet given, and then removes itself.
class CLaunch : public QObject {
public:
    CLaunch(QObject* parent, QString target, std::function<void(int)> done)
        : QObject(parent), m_target(std::move(target)), m_done(std::move(done)) {}

    void Start() {
        auto* xdgOpen = NewProcess(QStringLiteral("xdg-open"), {m_target});
        connect(xdgOpen, &QProcess::finished, this, [this](int code, QProcess::ExitStatus st) {
            m_xdgOpenRunning = false;
            if (st == QProcess::CrashExit)
                qCWarning(lcLauncher) << "xdg-open crashed";
            else if (code != 0)
                qCWarning(lcLauncher) << "xdg-open exited with status" << code;
            if (!m_answered) {
                const int outcome = launch::XdgOpenOutcome(st == QProcess::CrashExit, code);
                if (outcome > kLaunchErrorMax) {
                    Answer(outcome);
                } else {
                    Fallback(outcome);
                }
            }
            EndIfDone();
        });
        connect(xdgOpen, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
            if (e != QProcess::FailedToStart) return;
            qCWarning(lcLauncher) << "xdg-open could not be started";
            m_xdgOpenRunning = false;
            Fallback(kLaunchNoAssociation);
        });
        QTimer::singleShot(CDesktopLauncher::kPatienceMs, this, [this] {
            if (m_xdgOpenRunning && !m_answered && !m_inFallback) Answer(kLaunched);
        });
        m_xdgOpenRunning = true;
        xdgOpen->start();
    }

private:
    QProcess* NewProcess(const QString& program, const QStringList& args) {
        auto* p = new QProcess(this);
        p->setProgram(program);
        p->setArguments(args);
        p->setStandardInputFile(QProcess::nullDevice());
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        return p;
    }

    // The web-page handler, asked for https pages first and for HTML files after.
    void Fallback(int xdgOpenOutcome) {
        m_inFallback = true;
        m_fallbackOutcome = xdgOpenOutcome;
        QueryHandler({QStringLiteral("x-scheme-handler/https"), QStringLiteral("text/html")});
    }

    void QueryHandler(QStringList types) {
        if (types.isEmpty()) {
            qCWarning(lcLauncher) << "no web-page handler to fall back on";
            Answer(m_fallbackOutcome);
            return;
        }
        const QString type = types.takeFirst();
        qCInfo(lcLauncher).noquote() << "falling back on the default handler of" << type;
        auto* query = NewProcess(QStringLiteral("xdg-mime"),
                                 {QStringLiteral("query"), QStringLiteral("default"), type});
        query->setProcessChannelMode(QProcess::SeparateChannels);
        query->setStandardErrorFile(QProcess::nullDevice());
        connect(query, &QProcess::finished, this, [this, query, types](int code) {
            const QString id = QString::fromUtf8(query->readAllStandardOutput()).trimmed();
            query->deleteLater();
            if (code != 0 || id.isEmpty()) {
                QueryHandler(types);
            } else {
                RunHandler(id);
            }
        });
        connect(query, &QProcess::errorOccurred, this, [this, query](QProcess::ProcessError e) {
            if (e != QProcess::FailedToStart) return;
            qCWarning(lcLauncher) << "xdg-mime could not be started";
            query->deleteLater();
            Answer(m_fallbackOutcome);
        });
        query->start();
    }

    void RunHandler(const QString& id) {
        // A handler without a usable entry is as good as none: xdg-open's outcome stands.
        const QString entry = launch::FindDesktopEntry(id);
        const std::optional<QString> exec =
            entry.isEmpty() ? std::nullopt : desktop::ReadKey(entry, QStringLiteral("Exec"));
        const std::optional<QStringList> parsed = exec ? desktop::ParseExec(*exec) : std::nullopt;
        const std::optional<QStringList> argv =
            parsed ? launch::HandlerCommand(*parsed, m_target) : std::nullopt;
        if (!argv) {
            qCWarning(lcLauncher).noquote()
                << "the handler" << id << "has no entry with a usable Exec line";
            Answer(m_fallbackOutcome);
            return;
        }
        const QString dir = desktop::ReadKey(entry, QStringLiteral("Path")).value_or(QString());
        const bool started = QProcess::startDetached(argv->front(), argv->mid(1), dir);
        if (started)
            qCInfo(lcLauncher).noquote() << "opened through" << id;
        else
            qCWarning(lcLauncher).noquote() << "the handler" << id << "could not be started";
        Answer(started ? kLaunched : kLaunchFileNotFound);
    }

    // The outcome is handed on from the event loop, so that whatever it opens (a message box)
    // does not run inside a process's signal.
    void Answer(int outcome) {
        m_answered = true;
        QTimer::singleShot(0, parent(), [done = std::move(m_done), outcome] { done(outcome); });
        EndIfDone();
    }

    void EndIfDone() {
        if (m_answered && !m_xdgOpenRunning) deleteLater();
    }

    QString m_target;
    std::function<void(int)> m_done;
    bool m_xdgOpenRunning = false;
    bool m_inFallback = false;
    bool m_answered = false;
    int m_fallbackOutcome = kLaunchNoAssociation;
};

}  // namespace

CDesktopLauncher::CDesktopLauncher(QObject* parent) : QObject(parent) {}

CDesktopLauncher::~CDesktopLauncher() = default;

void CDesktopLauncher::LaunchTarget(const QString& target, std::function<void(int)> done) {
    // A target that begins with a dash would reach xdg-open and the handler as an option of
    // theirs; no page, address or file we open is written that way.
    if (target.isEmpty() || target.startsWith(u'-')) {
        QTimer::singleShot(0, this, [done = std::move(done)] { done(kLaunchFileNotFound); });
        return;
    }
    (new CLaunch(this, target, std::move(done)))->Start();
}
