#include "controls/DblClkFlatButton.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>

void CDblClkFlatButton::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) m_firstPressHere = true;
    CFlatButton::mousePressEvent(e);
}

void CDblClkFlatButton::showEvent(QShowEvent* e) {
    m_firstPressHere = false;
    CFlatButton::showEvent(e);
}

void CDblClkFlatButton::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        CFlatButton::mouseDoubleClickEvent(e);
        return;
    }
    if (!m_firstPressHere) {
        mousePressEvent(e);  // a first click
        return;
    }
    if (!m_reportsDoubleClick) {
        // The first click has acted; the second press of the double click is swallowed, so the
        // release that follows finds the button up and clicks nothing.
        e->accept();
        return;
    }
    QPointer<CDblClkFlatButton> self(this);
    Q_EMIT DoubleClicked();
    if (!self) return;
    // The receiver may have run a modal dialog that took the release; a press now would leave
    // the button stuck down, and so would the press that came just before the double click.
    if (!(QApplication::mouseButtons() & Qt::LeftButton)) {
        setDown(false);
        return;
    }
    CFlatButton::mouseDoubleClickEvent(e);  // acts as a second press
}
