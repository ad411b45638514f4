// Hiding a window so that the user can still reach it, and bringing it back from any state.
#pragma once

class QWidget;

// Minimises the window: the window manager keeps it in its task list, whether or not it was
// mapped before.
void IconifyWindow(QWidget* window);

// Shows the window, minimised or hidden before, raised and active.
void RestoreWindow(QWidget* window);
