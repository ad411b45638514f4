#include "dialogkit/NestedLoops.h"

#include <QApplication>
#include <QDialog>
#include <QSet>

namespace {

template <class Top, class End>
void EndEach(Top top, End end) {
    // A window that is still on top after being told to go will not go; asking again would
    // never end.
    QSet<QWidget*> refused;
    while (QWidget* w = top()) {
        if (refused.contains(w)) return;
        refused.insert(w);
        end(w);
    }
}

}  // namespace

void EndNestedLoops(const QWidget* keep) {
    // Popups first: one may belong to a dialog (a combo box's list in the colour dialog).
    EndEach([] { return QApplication::activePopupWidget(); }, [](QWidget* w) { w->close(); });
    EndEach(
        [keep]() -> QWidget* {
            QWidget* w = QApplication::activeModalWidget();
            return w == keep ? nullptr : w;
        },
        [](QWidget* w) {
            if (auto* dialog = qobject_cast<QDialog*>(w))
                dialog->reject();
            else
                w->close();
        });
}
