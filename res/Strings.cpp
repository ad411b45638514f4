#include "res/Strings.h"

#include <iterator>

#include "res/Resource.h"

namespace res {
namespace {

struct StringEntry {
    int id;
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
};
// clang-format on

}  // namespace

QString LoadString(int id) {
    for (const StringEntry& s : kStrings) {
        if (s.id == id) return QString::fromUtf8(s.text);
    }
    return {};
}

}  // namespace res
