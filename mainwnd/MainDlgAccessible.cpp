/*
 * Answers child count, child and index from one filtered list, rebuilt at each call, so that the
 * three agree while the widgets stay unchanged.
 */
#include "mainwnd/MainDlgAccessible.h"

#include "controls/SpinButtonCtrl.h"

QList<QWidget*> CMainDlg::Accessible::Children() const {
    QList<QWidget*> children;
    for (QObject* o : widget()->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // A dialog parented to this one is still a window of its own, so it is left out.
        if (w && !w->isWindow() && !qobject_cast<CSpinButtonCtrl*>(w)) children << w;
    }
    return children;
}

int CMainDlg::Accessible::childCount() const {
    return static_cast<int>(Children().size());
}

QAccessibleInterface* CMainDlg::Accessible::child(int index) const {
    const QList<QWidget*> children = Children();
    if (index < 0 || index >= children.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(children.at(index));
}

int CMainDlg::Accessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!child) return -1;
    // A widget filtered out above, or an object that is no widget, gives -1.
    return static_cast<int>(Children().indexOf(qobject_cast<QWidget*>(child->object())));
}
