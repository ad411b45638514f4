#include "dialogkit/DialogEnterKey.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

CDialogEnterKey::CDialogEnterKey(QWidget* dialog) : m_dialog(dialog) {
    // On the application, so that controls made later are covered too.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

CDialogEnterKey::~CDialogEnterKey() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool CDialogEnterKey::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || qobject_cast<QPushButton*>(button) || !m_dialog ||
        button->window() != m_dialog || button == m_dialog)
        return false;
    // The press is the dialog's; the release was never the button's either.
    if (type == QEvent::KeyPress) QCoreApplication::sendEvent(m_dialog, event);
    return true;
}
