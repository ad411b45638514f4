/*
 * Minimises a window or brings it back to the front; null is ignored.
 */
#include "platform/WindowState.h"

#include <QWidget>

void IconifyWindow(QWidget* window) {
    if (window) window->showMinimized();
}

void RestoreWindow(QWidget* window) {
    if (!window) return;
    // Clearing only this bit keeps a maximised window maximised.
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}
