/*
 * Turns a string id into a QString by searching a constant table built into the program. Lookups
 * change nothing and share no state, so no set-up call has to come first. Placeholders such as %1
 * come back as they stand in the table, and whoever asked fills them in with QString::arg, as
 * NotKeptText does with IDS_OPTIONS_NOT_KEPT.
 */
#include "res/Strings.h"

#include <iterator>

#include "res/Resource.h"

namespace res {
namespace {

// One row of the table: a plain aggregate of a number and a pointer, which lets the whole table be
// constexpr.
struct StringEntry {
    // Rows are matched by this value and not by position, so they need not follow the order of the
    // enum. Of two rows with the same id only the first would be found.
    int id;
    // Points at a string literal, which lives as long as the program, so no row owns or frees its
    // text.
    const char* text;  // UTF-8
};

// clang-format off
constexpr StringEntry kStrings[] = {
    {IDS_ABOUTBOX,          "关于 Tintpost(&A)..."},
    {IDS_TIP_PALETTE,       "显示取色板"},
    {IDS_TIP_HIDE,          "隐藏到任务栏..."},
    {IDS_TIP_PICKER_TOGGLE, "显示/隐藏全屏取色器"},
    {IDS_TIP_SETTINGS,      "设置参数..."},
    {IDS_TIP_ABOUT,         "关于本软件..."},
    {IDS_TIP_EXIT,          "退出Tintpost"},
    {IDS_TIP_COPY_SLOT,     "单击将16进制颜色值复制到剪贴板"},
    {IDS_TIP_LOCK_SLOT,     "锁定/解锁第%1项色值"},
    {IDS_MENU_SHOW_MAIN,    "显示主屏(&M)"},
    {IDS_MENU_PALETTE,      "调色板...(&P)"},
    {IDS_PICK,              "取色"},
    {IDS_TIP_PICK,          "全屏取色"},
    {IDS_PICKER_HINT,       "颜色值会自动复制到剪贴板"},
    {IDS_OPTIONS_CAPTION,   "参数设置"},
    {IDS_SHEET_OK,          "确定"},
    {IDS_SHEET_CANCEL,      "取消"},
    {IDS_USAGE,             "Usage: tintpost [--pick | --show | --help | --version | --diagnose]\n"
                            "Keeps the HTML colour values copied anywhere in eight slots, picks\n"
                            "colours from the screen, and puts them back on the clipboard.\n"
                            "\n"
                            "  --pick       pick a colour from the screen now, in the running\n"
                            "               Tintpost (started first if it does not run); bind\n"
                            "               it to a key of your desktop\n"
                            "  --show       bring the running Tintpost's window up (started\n"
                            "               first if it does not run)\n"
                            "  -h, --help   print this help and exit\n"
                            "  --version    print the version line and exit\n"
                            "  --diagnose   print the session and the clipboard and picking\n"
                            "               back-ends this environment gives, and exit\n"},
    {IDS_LINK_ERROR_PREFIX,  "Can't open link:\n\n"},
    {IDS_MAIL_TARGET,        "mailto:?subject=Tintpost%20V1.0"},
    {IDS_MENU_PICKER_STORED, "取色器...(&Q)"},
    {IDS_MENU_SETTINGS,     "设置...(&S)"},
    {IDS_MENU_ABOUT,        "关于...(&A)"},
    {IDS_MENU_EXIT,         "退出(&X)"},
    {IDS_MENU_COPY,         "复制色值(&C)"},
    {IDS_MENU_PICKER,       "取色器"},
    {IDS_TIP_TRAY,          "双击显示主窗口"},
    {IDS_TIP_TRAY_ITEM,     "单击显示主窗口"},
    {IDS_NO_PICK_PORTAL,    "无法取色：桌面没有提供取色服务（xdg-desktop-portal）"},
    {IDS_OPTIONS_NOT_KEPT,        "参数设置未能全部保存：%1"},
    {IDS_NOT_KEPT_SETTINGS,       "无法写入设置文件"},
    {IDS_NOT_KEPT_DESKTOP_ADD,    "无法在桌面创建快捷方式"},
    {IDS_NOT_KEPT_DESKTOP_REMOVE, "无法删除桌面快捷方式"},
    {IDS_NOT_KEPT_STARTUP_ADD,    "无法加入开始菜单自动运行"},
    {IDS_NOT_KEPT_STARTUP_REMOVE, "无法取消开始菜单自动运行"},
    {IDS_LIST_SEPARATOR,          "，"},
    {IDS_ACC_LOCK_SLOT,        "锁定第%1项色值"},
    {IDS_ACC_COLOR_SLOT,       "第%1项色值 %2"},
    {IDS_ACC_SELECT_SLOT,      "编辑第%1项色值"},
    {IDS_ACC_SELECT_SLOT_DESC, "在红、绿、蓝和色值编辑框中显示并编辑第%1项色值"},
    {IDS_ACC_SPIN_UP,          "增大%1值"},
    {IDS_ACC_SPIN_DOWN,        "减小%1值"},
    {IDS_ACC_PICKER_WINDOW,    "浮动取色器"},
    {IDS_ACC_MAGNIFIER,        "指针周围放大四倍的屏幕"},
    {IDS_ACC_EXIT,             "退出"},
    {IDS_ACC_PICKING,          "取色 %1"},
};
// clang-format on

}  // namespace

// Each call decodes the row into a new QString, so a caller may change or fill in its copy without
// touching the table. An id added to the enum without a row here still compiles, and its text then
// comes back empty.
QString LoadString(int id) {
    // Rows are tried from the top: for IDS_TIP_HIDE, 201 by the enum, the rows of 101 and 200 are
    // passed over and the third one answers.
    for (const StringEntry& s : kStrings) {
        if (s.id == id) return QString::fromUtf8(s.text);
    }
    // This is a null QString, for which isEmpty() holds as well as isNull().
    return {};
}

}  // namespace res
