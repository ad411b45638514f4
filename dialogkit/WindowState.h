// Hiding a window so that the user can still reach it, and bringing it back from any state.
#pragma once

class QWidget;

// Minimises the window: the window manager keeps it in its task list, whether or not it was
// mapped before.
void IconifyWindow(QWidget* window);

// Shows the window, minimised or hidden before, raised and active.
void RestoreWindow(QWidget* window);

// Makes a dialog the application's own window, with a button of its own in the task list: a
// normal window rather than a dialog, transient for no other, which the window manager may
// minimise. A window manager minimises only such a window (GNOME's refuses a dialog), and names a
// dialog without a parent transient for a window of Qt's that it does not know.
void SetUpApplicationWindow(QWidget* dialog);
