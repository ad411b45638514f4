// Every number the program addresses its windows, controls, commands and resources by, in one
// place. The numbers are fixed: the slot controls derive theirs from the slot number, and menu
// commands share the numbers of the buttons that do the same thing.
#pragma once

// Dialog templates.
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_MAIN = 102;
inline constexpr int IDD_OPTIONS_PAGE = 145;
inline constexpr int IDD_PICKER = 146;
inline constexpr int IDD_OPTIONS_PAGE_MORE = 147;

// Icons.
inline constexpr int IDR_MAINFRAME = 128;     // the program
inline constexpr int IDI_TRAY = 136;          // the notification-area icon
inline constexpr int IDI_PALETTE_REST = 141;  // the palette button at rest
inline constexpr int IDI_PALETTE_HOT = 142;   // the palette button under the pointer
inline constexpr int IDI_PIPETTE = 152;       // the picker toggle button

// Bitmaps of the select buttons.
inline constexpr int IDB_LAMP_NORMAL = 129;
inline constexpr int IDB_LAMP_HOVER = 130;
inline constexpr int IDB_LAMP_DISABLED = 132;
inline constexpr int IDB_LAMP_SELECTED = 137;

// The hyperlinks' cursor.
inline constexpr int IDC_LINK_CURSOR = 156;

// Menus.
inline constexpr int IDR_TRAY_MENU = 137;
inline constexpr int IDI_TRAY_ICON_ID = 137;  // the tray icon's own identifier

// Standard dialog commands.
inline constexpr int IDOK = 1;  // also the Hide button and the Enter key
inline constexpr int IDCANCEL = 2;

// The main window's controls. Slot n (1..8) owns lock 1011 + n, label 999 + n, colour button
// 1020 + n and select button 1029 + n.
inline constexpr int IDC_LABEL_FIRST = 1000;  // 1000..1007
inline constexpr int IDC_STATUS = 1008;
inline constexpr int IDC_SETTINGS = 1010;
inline constexpr int IDC_ABOUT = 1011;
inline constexpr int IDC_LOCK_FIRST = 1012;    // 1012..1019
inline constexpr int IDC_COLOR_FIRST = 1021;   // 1021..1028, also the copy menu's commands
inline constexpr int IDC_SELECT_FIRST = 1030;  // 1030..1037
inline constexpr int IDC_RED = 1045;
inline constexpr int IDC_RED_SPIN = 1046;
inline constexpr int IDC_GREEN = 1047;
inline constexpr int IDC_GREEN_SPIN = 1048;
inline constexpr int IDC_BLUE = 1049;
inline constexpr int IDC_BLUE_SPIN = 1050;
inline constexpr int IDC_HEX = 1051;
// 1055 names two buttons: the main window's Exit button, and the floating window's pick button,
// which reports its clicks to the main window with this number. Each window tells them apart by
// how they arrive (a command, or a toggle's OnToggleClicked).
inline constexpr int IDC_EXIT = 1055;
inline constexpr int IDC_PICK = 1055;
inline constexpr int IDC_PALETTE = 1056;
inline constexpr int IDC_PICKER_TOGGLE = 1062;

constexpr int LockId(int n) {
    return IDC_LOCK_FIRST - 1 + n;
}
constexpr int LabelId(int n) {
    return IDC_LABEL_FIRST - 1 + n;
}
constexpr int ColorId(int n) {
    return IDC_COLOR_FIRST - 1 + n;
}
constexpr int SelectId(int n) {
    return IDC_SELECT_FIRST - 1 + n;
}

// The floating picker window's swatch.
inline constexpr int IDC_SWATCH = 1065;

// The options page.
inline constexpr int IDC_DESKTOP_SHORTCUT = 1058;
inline constexpr int IDC_START_HIDDEN = 1059;
inline constexpr int IDC_SMALL_WINDOW = 1060;
inline constexpr int IDC_STARTUP_SHORTCUT = 1061;
inline constexpr int IDC_KEEP_SLOTS = 1070;  // the page "更多"

// The About box.
inline constexpr int IDC_LEGAL = 1052;
inline constexpr int IDC_VERSION = 1053;
inline constexpr int IDC_CREDIT = 1064;
inline constexpr int IDC_LINK_HOME = 1066;
inline constexpr int IDC_LINK_MAIL = 1067;

// Menu commands.
inline constexpr int IDM_ABOUTBOX = 16;  // the About item the main window adds to its window menu
inline constexpr int ID_PICKER_MENU = 101;
inline constexpr int ID_SHOW_MAIN = 32772;
inline constexpr int ID_TRAY_EXIT = 32776;

// Strings, looked up with res::LoadString.
enum : int {
    IDS_ABOUTBOX = 101,  // "关于 Tintpost(&A)..."
    IDS_TIP_PALETTE = 200,
    IDS_TIP_HIDE,
    IDS_TIP_PICKER_TOGGLE,
    IDS_TIP_SETTINGS,
    IDS_TIP_ABOUT,
    IDS_TIP_EXIT,
    IDS_TIP_COPY_SLOT,
    IDS_TIP_LOCK_SLOT,  // %1: the slot number
    IDS_MENU_SHOW_MAIN,
    IDS_MENU_PALETTE,
    IDS_PICK,
    IDS_TIP_PICK,
    IDS_PICKER_HINT,
    IDS_OPTIONS_CAPTION,
    IDS_SHEET_OK,
    IDS_SHEET_CANCEL,
    IDS_USAGE,  // the command line's help
    IDS_LINK_ERROR_PREFIX,
    IDS_MAIL_TARGET,
    IDS_MENU_PICKER_STORED,  // the tray menu's picker item as stored
    IDS_MENU_SETTINGS,
    IDS_MENU_ABOUT,
    IDS_MENU_EXIT,
    IDS_MENU_COPY,
    IDS_MENU_PICKER,  // the picker item once the tray menu is edited
    IDS_TIP_TRAY,
    IDS_TIP_TRAY_ITEM,   // the same for a host that shows the window on a single click
    IDS_NO_PICK_PORTAL,  // the status when the desktop offers no picker to ask
    // The same, naming what it could not write: %1 the places, each one of the texts below,
    // joined by the list's separator.
    IDS_OPTIONS_NOT_KEPT,
    IDS_NOT_KEPT_SETTINGS,
    IDS_NOT_KEPT_DESKTOP_ADD,
    IDS_NOT_KEPT_DESKTOP_REMOVE,
    IDS_NOT_KEPT_STARTUP_ADD,
    IDS_NOT_KEPT_STARTUP_REMOVE,
    IDS_LIST_SEPARATOR,
    // What a screen reader calls the controls that show no words of their own.
    IDS_ACC_LOCK_SLOT,         // %1: the slot number
    IDS_ACC_COLOR_SLOT,        // %1: the slot number, %2: its colour text
    IDS_ACC_SELECT_SLOT,       // %1: the slot number
    IDS_ACC_SELECT_SLOT_DESC,  // %1: the slot number
    IDS_ACC_SPIN_UP,           // %1: the field's label
    IDS_ACC_SPIN_DOWN,         // %1: the field's label
    IDS_ACC_PICKER_WINDOW,
    IDS_ACC_MAGNIFIER,
    IDS_ACC_EXIT,     // the Exit button, whose caption ends in an arrow
    IDS_ACC_PICKING,  // the pick button while it picks; %1: the colour under the pointer
};
