// Menu resources as data, like the dialog templates: each item's flags, command id and string id.
// A menu resource here is the one popup it holds (menu 137 has a single popup, the tray menu),
// so loading it fills a popup menu directly.
#pragma once

#include <vector>

class CMenu;

namespace res {

struct MenuItemTemplate {
    unsigned flags;  // CMenu::MF_STRING or CMenu::MF_SEPARATOR
    int id;
    int textId;  // res::LoadString id, 0 for a separator
};

// The items of menu resource id, or an empty list for an id that has none.
const std::vector<MenuItemTemplate>& MenuTemplate(int id);

// Fills into (made afresh) with the items of menu resource id; false for an unknown id.
bool LoadMenu(int id, CMenu& into);

}  // namespace res
