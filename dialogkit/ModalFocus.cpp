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
            if (type == QEvent::WindowActivate && window != modal) {
                ActivateLater(modal);
            } else if (type == QEvent::Show && window == modal && !event->spontaneous()) {
                ActivateLater(modal);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
