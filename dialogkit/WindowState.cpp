#include "dialogkit/WindowState.h"

#include <QWidget>
#include <QWindow>

void IconifyWindow(QWidget* window) {
    if (!window) return;
    // Qt learns of a window manager's restore a moment after it happens; a window it still takes
    // for minimised is restored first, or the request would change nothing.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    // A window manager takes the request to minimise only for a window it manages: a hidden
    // window is mapped first, and the request follows the map.
    if (!window->isVisible()) window->show();
    window->showMinimized();
}

void SetUpApplicationWindow(QWidget* dialog) {
    if (!dialog) return;
    // The rest of the dialog's frame as it was: a caption, a window menu, a close box, a size of
    // its own.
    dialog->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint);
}

void RestoreWindow(QWidget* window) {
    if (!window) return;
    // A window manager may iconify the window, and another client may withdraw it, without Qt's
    // own hide: Qt then still takes it for shown and show() would do nothing. Hiding it first
    // makes the show map it afresh, in the normal state.
    if (window->isVisible() && window->windowHandle() && !window->windowHandle()->isExposed())
        window->hide();
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}
