// Ending the program from outside (a signal) while a popup menu or a modal dialog runs a loop of
// its own inside the main one: quitting the main loop alone would wait until the user closed
// them. Code after such a nested exec() must treat this as the user's cancel, which it already
// does: a menu then reports that nothing was chosen, a dialog that it was rejected.
#pragma once

class QWidget;

// Closes every open popup (newest first) and rejects every modal dialog, so that each nested
// loop ends as soon as control returns to it; `keep` is left alone. A modal window that is not a
// dialog is closed. Windows that refuse to go are skipped rather than retried for ever.
void EndNestedLoops(const QWidget* keep = nullptr);
