// What a screen reader sees of the main window: Qt's own dialog, less the spin arrows, which
// are part of the spin button their field is.
#pragma once

#include <QAccessibleWidget>
#include <QList>

#include "mainwnd/MainDlg.h"

class CMainDlg::Accessible : public QAccessibleWidget {
public:
    explicit Accessible(CMainDlg* dlg) : QAccessibleWidget(dlg, QAccessible::Dialog) {}

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    QList<QWidget*> Children() const;
};
