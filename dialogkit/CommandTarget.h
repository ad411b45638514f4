// A window that carries out command ids: its buttons' clicks, the items chosen from its menus and
// from the tray's. A chosen item is carried out later, once the event loop is back, as a dialog's
// posted command is: the menu's own loop and the code that opened it have ended by then, so a
// command that ends the window or opens a box of its own runs outside them.
#pragma once

#include <QObject>

class CCommandTarget {
public:
    virtual ~CCommandTarget() = default;

    virtual void OnCommand(int id) = 0;
    // Has OnCommand(id) run once the event loop is back; a target that has gone by then takes
    // nothing.
    void PostCommand(int id);

private:
    // The context of the queued calls, which go with it.
    QObject m_queue;
};
