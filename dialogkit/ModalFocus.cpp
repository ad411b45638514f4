#include "dialogkit/ModalFocus.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace {

// Once the event that asked for it has been handled, so that the window system's own answer to
// the activation comes after ours.
void ActivateLater(QWidget* window) {
    QMetaObject::invokeMethod(
        window,
        [w = QPointer<QWidget>(window)] {
            if (!w || !w->isVisible()) return;
            w->raise();
            w->activateWindow();
        },
        Qt::QueuedConnection);
}

}  // namespace

CModalFocus::CModalFocus() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

CModalFocus::~CModalFocus() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool CModalFocus::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::WindowActivate || type == QEvent::Show) && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        QWidget* modal = QApplication::activeModalWidget();
        if (window->isWindow() && modal && modal->isVisible()) {
            // A blocked window that is activated hands on to the box; a box that opens asks.
            const bool blockedActivated = type == QEvent::WindowActivate && window != modal;
            const bool boxOpened = type == QEvent::Show && window == modal && !event->spontaneous();
            if (blockedActivated || boxOpened) ActivateLater(modal);
        }
    }
    return QObject::eventFilter(watched, event);
}
