// A popup menu addressed by position and command id, over QMenu. Items are edited in place by
// their position, a chosen item's id reaches its owner as a posted command (or goes back to the
// caller instead, on request), and the same menu can be a submenu of another one, so that edits
// show in both.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QString>

class CCommandTarget;
class QKeyEvent;
class QWidget;

// Shift+F10 asks for the focused control's context menu, as the Menu key does, but Qt turns only
// the Menu key into a context-menu request. For Shift+F10 this sends window's focused control
// (the window itself when none has the focus) the request the Menu key would, at the same point,
// and answers true; for any other key it does nothing and answers false.
bool SendContextMenuKey(QWidget* window, const QKeyEvent* e);

class CMenu {
public:
    enum Flags : unsigned {
        MF_STRING = 0x0,
        MF_UNCHECKED = 0x0,
        MF_CHECKED = 0x8,
        MF_POPUP = 0x10,
        MF_SEPARATOR = 0x800,
    };
    enum TrackFlags : unsigned {
        // The chosen id is returned and nothing is posted. Without it the choice is posted to the
        // owner and the caller learns only whether the menu could be shown: one or the other,
        // never both, so that a choice is never carried out twice.
        TPM_RETURNCMD = 0x0100,
        // Opened from the keyboard: the menu starts with its first enabled item active, as if
        // Down had been pressed, so that it is highlighted and a screen reader tells of it.
        TPM_FROMKEYBOARD = 0x10000,
    };

    CMenu() = default;
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    bool CreatePopupMenu();
    void DestroyMenu();
    QMenu* Handle() const { return m_menu.data(); }

    int GetMenuItemCount() const;
    int GetMenuItemID(int pos) const;  // -1 for a separator or submenu, 0 when out of range
    QString GetMenuString(int pos) const;
    bool IsChecked(int pos) const;
    CMenu* GetSubMenu(int pos) const;

    bool AppendMenu(unsigned flags, int id = 0, const QString& text = {});
    // Inserts before the item at pos (at the end when pos is past the last item).
    bool InsertMenu(int pos, unsigned flags, int id = 0, const QString& text = {},
                    CMenu* popup = nullptr);
    // Gives the item at pos new flags, id and text. A command item that stays a command item
    // is the same item afterwards, so that whoever holds it (a host's copy of the menu) keeps it,
    // and one that can carry a tick keeps that: only whether it is ticked changes.
    bool ModifyMenu(int pos, unsigned flags, int id = 0, const QString& text = {});
    // Ticks the command item at pos (MF_CHECKED) or takes its tick away (MF_UNCHECKED); either
    // way it is an item that carries a tick from then on. Hosts that draw the menu themselves
    // draw such items alike only when each has been one from the start.
    bool CheckMenuItem(int pos, unsigned flags);
    bool DeleteMenu(int pos);
    void SetDefaultItem(int pos);

    // Shows the menu at a screen point and waits for it to close. With TPM_RETURNCMD: returns the
    // chosen id, or 0 when nothing was chosen. Without it: posts the chosen id to the owner as a
    // command (PostCommand), and returns nonzero when the menu was shown, 0 when there is no menu.
    int TrackPopupMenu(unsigned flags, QPoint pos, CCommandTarget* owner);
    // Whether a TrackPopupMenu of any menu is running: the choice made now is its to dispatch.
    static bool IsTracking();
    // The command id of an item of one of our menus, 0 for none.
    static int CommandId(const QAction* item);

private:
    QAction* ActionAt(int pos) const;
    QAction* MakeAction(unsigned flags, int id, const QString& text, CMenu* popup);

    QPointer<QMenu> m_menu;
};
