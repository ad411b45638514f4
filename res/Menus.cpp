/*
 * Holds the tray menu as a constant table and turns it into a live popup: LoadMenu finds the table
 * through MenuTemplate, then appends its rows in table order, fetching each caption by its string
 * id.
 */
#include "res/Menus.h"

#include "dialogkit/Menu.h"
#include "res/Resource.h"
#include "res/Strings.h"

namespace res {

const std::vector<MenuItemTemplate>& MenuTemplate(int id) {
    static const std::vector<MenuItemTemplate> kTrayMenu = {
        {CMenu::MF_STRING, ID_SHOW_MAIN, IDS_MENU_SHOW_MAIN},
        {CMenu::MF_SEPARATOR, 0, 0},
        {CMenu::MF_SEPARATOR, 0, 0},
        {CMenu::MF_STRING, ID_PICKER_MENU, IDS_MENU_PICKER_STORED},
        {CMenu::MF_STRING, IDC_PALETTE, IDS_MENU_PALETTE},
        {CMenu::MF_STRING, IDC_SETTINGS, IDS_MENU_SETTINGS},
        {CMenu::MF_STRING, IDC_ABOUT, IDS_MENU_ABOUT},
        {CMenu::MF_STRING, ID_TRAY_EXIT, IDS_MENU_EXIT},
    };
    static const std::vector<MenuItemTemplate> kNone;
    return id == IDR_TRAY_MENU ? kTrayMenu : kNone;
}

bool LoadMenu(int id, CMenu& into) {
    const std::vector<MenuItemTemplate>& items = MenuTemplate(id);
    // An empty list is the sign of an unknown id; returning before CreatePopupMenu leaves the
    // caller's menu as it was.
    if (items.empty()) return false;
    into.CreatePopupMenu();
    for (const MenuItemTemplate& item : items)
        into.AppendMenu(item.flags, item.id, item.textId ? LoadString(item.textId) : QString());
    return true;
}

}  // namespace res
