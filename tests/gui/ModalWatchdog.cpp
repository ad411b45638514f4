/*
 * A timer ticks inside whatever Qt event loop is running, a dialog's own included, and each tick
 * compares the modal windows now up with those already known. A new one gets its own clock, one
 * that has gone is dropped, and one that reaches the limit fails the test and is closed.
 */
#include "gui/ModalWatchdog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <algorithm>
#include <string>

namespace {

using namespace std::chrono_literals;

// The modal windows that are up now.
std::vector<QWidget*> ModalWindows() {
    std::vector<QWidget*> modal;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->isModal()) modal.push_back(w);
    }
    QWidget* active = QApplication::activeModalWidget();
    if (active && std::find(modal.begin(), modal.end(), active) == modal.end())
        modal.push_back(active);
    return modal;
}

std::string Describe(const QWidget* w) {
    return std::string(w->metaObject()->className()) + " \"" + w->windowTitle().toStdString() +
           "\"";
}

}  // namespace

// With a limit of 50 ms the ticks are 50 ms apart: one notes the window, a later one finds its
// time up.
ModalWatchdog::ModalWatchdog(std::chrono::milliseconds limit) : m_limit(limit) {
    // Often enough to act soon after the limit, seldom enough to cost the tests nothing.
    m_timer.setInterval(std::min<std::chrono::milliseconds>(100ms, m_limit));
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
    m_timer.start();
}

void ModalWatchdog::Look() {
    const std::vector<QWidget*> modal = ModalWindows();
    // A destroyed window's QPointer is null; a window hidden and shown again between ticks keeps
    // its old clock.
    std::erase_if(m_open, [&](const SOpen& o) {
        return !o.window || std::find(modal.begin(), modal.end(), o.window) == modal.end();
    });
    for (QWidget* w : modal) {
        if (std::none_of(m_open.begin(), m_open.end(),
                         [w](const SOpen& o) { return o.window == w; })) {
            m_open.push_back({w, {}});
            m_open.back().since.start();
        }
    }
    // Closed only after the look: closing one may end loops and open or close others.
    std::vector<QPointer<QWidget>> overdue;
    // Forgotten before it is closed, so a window that stays up gets a fresh clock and is reported
    // again after another full limit.
    std::erase_if(m_open, [&](const SOpen& o) {
        if (o.since.elapsed() < m_limit.count()) return false;
        overdue.push_back(o.window);
        return true;
    });
    for (const QPointer<QWidget>& w : overdue) {
        // Closing an earlier window may have destroyed this one.
        if (!w) continue;
        ADD_FAILURE() << "a modal window was left open for " << m_limit.count()
                      << " ms and is closed now: " << Describe(w);
        if (auto* d = qobject_cast<QDialog*>(w.data())) {
            d->reject();
        } else {
            w->close();
        }
    }
}
