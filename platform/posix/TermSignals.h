// A desktop session ends its programs with SIGTERM (and a terminal with SIGINT or SIGHUP). Left
// to their defaults these kill the process on the spot: the floating window's place would not
// be saved and the clipboard would not be handed to a clipboard manager. This turns them into a
// call on the event loop, so the program ends the way it does on Escape.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

class CTermSignals : public QObject {
    Q_OBJECT
public:
    // One instance at a time; onSignal runs on the event loop after a signal arrives, not once
    // for each signal: those that arrive before the loop comes to them make one call. A signal
    // that was ignored when the instance was made stays ignored; the others get back what they
    // did before when it goes.
    explicit CTermSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    ~CTermSignals() override;

private:
    std::function<void()> m_onSignal;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
