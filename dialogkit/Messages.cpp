/*
 * Wraps each message in one Qt event type, on the stack when sent and on the heap when posted.
 */
#include "dialogkit/Messages.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace {
// Turns null by itself when the window is destroyed.
QPointer<QWidget> g_mainWnd;
}

QEvent::Type CMessageEvent::EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

LRESULT SendMessage(QObject* receiver, unsigned msg, WPARAM wParam, LPARAM lParam) {
    if (!receiver) return 0;
    CMessageEvent e(msg, wParam, lParam);
    QCoreApplication::sendEvent(receiver, &e);
    return e.result;
}

void PostMessage(QObject* receiver, unsigned msg, WPARAM wParam, LPARAM lParam) {
    if (!receiver) return;
    // The event queue deletes the event after delivery, so its result reaches nobody.
    QCoreApplication::postEvent(receiver, new CMessageEvent(msg, wParam, lParam));
}

QWidget* AfxGetMainWnd() {
    return g_mainWnd.data();
}
void AfxSetMainWnd(QWidget* window) {
    g_mainWnd = window;
}
