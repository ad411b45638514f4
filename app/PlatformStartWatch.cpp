/*
 * Puts a handler in front of Qt's current one that queues messages while the watch lasts. Ending
 * the watch restores the earlier handler and replays the queue in order; a fatal message ends the
 * process instead. The state is shared by the process and guarded by one mutex, as messages may
 * come from several threads.
 */
#include "app/PlatformStartWatch.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

// Owns copies of the texts, since the context's pointers need not outlive the handler's call.
struct SHeldMessage {
    QtMsgType type = QtDebugMsg;
    QByteArray file;
    QByteArray function;
    QByteArray category;
    int line = 0;
    QString text;
};

// One watch at a time: Qt's message handler is the process's.
struct SWatchState {
    std::mutex mutex;
    bool watching = false;
    QtMessageHandler previous = nullptr;
    std::function<bool()> explain;
    std::vector<SHeldMessage> held;
};

SWatchState& State() {
    static SWatchState state;
    return state;
}

void Pass(QtMessageHandler to, const SHeldMessage& m) {
    const QMessageLogContext context(m.file.isNull() ? nullptr : m.file.constData(), m.line,
                                     m.function.isNull() ? nullptr : m.function.constData(),
                                     m.category.isNull() ? nullptr : m.category.constData());
    to(m.type, context, m.text);
}

void ReleaseHeld(SWatchState& state) {
    for (const SHeldMessage& m : state.held) Pass(state.previous, m);
    state.held.clear();
}

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    SWatchState& state = State();
    std::unique_lock lock(state.mutex);
    if (!state.watching) {
        // A message that came as the watch ended.
        const QtMessageHandler previous = state.previous;
        // Unlocked first, so the previous handler runs without holding up other threads.
        lock.unlock();
        previous(type, context, text);
        return;
    }
    state.held.push_back({type, QByteArray(context.file), QByteArray(context.function),
                          QByteArray(context.category), context.line, text});
    if (type != QtFatalMsg) return;
    // Qt gives up: the process ends here, in our words or in Qt's.
    if (state.explain && state.explain()) std::_Exit(1);
    // Taken out so that the earlier messages go first; abort ends the process if the previous
    // handler returns.
    const SHeldMessage fatal = state.held.back();
    state.held.pop_back();
    ReleaseHeld(state);
    Pass(state.previous, fatal);
    std::abort();
}

}  // namespace

CPlatformStartWatch::CPlatformStartWatch(std::function<bool()> explain) {
    SWatchState& state = State();
    const std::lock_guard lock(state.mutex);
    state.watching = true;
    state.explain = std::move(explain);
    // Installed under the lock: a message reaching Hold at once waits until previous is set.
    state.previous = qInstallMessageHandler(Hold);
}

CPlatformStartWatch::~CPlatformStartWatch() {
    End();
}

void CPlatformStartWatch::End() {
    SWatchState& state = State();
    const std::lock_guard lock(state.mutex);
    // Makes a second call harmless, such as the destructor's after an explicit End.
    if (!state.watching) return;
    state.watching = false;
    qInstallMessageHandler(state.previous);
    ReleaseHeld(state);
    state.explain = nullptr;
}
