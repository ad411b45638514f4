#include "res/DialogTemplates.h"

#include "res/Resource.h"

namespace res {
namespace {

constexpr ControlKind kPush = ControlKind::PushButton;
constexpr ControlKind kStatic = ControlKind::Static;

// Rows of slot k (0..7) sit at y = 21 + 12k. The template lists lock button, label and colour
// button row by row, then the eight select buttons, so Tab walks the rows' buttons first.
constexpr ControlTemplate Lock(int k) {
    return {LockId(k + 1), ControlKind::PushLikeCheckBox, "=", 13, 21 + 12 * k, 9, 10, true};
}
constexpr ControlTemplate Label(int k) {
    return {LabelId(k + 1), kStatic, "0x000000", 28, 21 + 12 * k, 40, 10, false};
}
constexpr ControlTemplate Colour(int k) {
    return {ColorId(k + 1), kPush, "", 71, 21 + 12 * k, 54, 10, true};
}
constexpr ControlTemplate Select(int k) {
    return {SelectId(k + 1), ControlKind::OwnerDrawButton, "", 134, 21 + 12 * k, 9, 10, true};
}

// The slot rows, two to a line.
// clang-format off
constexpr ControlTemplate kMainControls[] = {
    Lock(0), Label(0), Colour(0), Lock(1), Label(1), Colour(1),
    Lock(2), Label(2), Colour(2), Lock(3), Label(3), Colour(3),
    Lock(4), Label(4), Colour(4), Lock(5), Label(5), Colour(5),
    Lock(6), Label(6), Colour(6), Lock(7), Label(7), Colour(7),
    Select(0), Select(1), Select(2), Select(3), Select(4), Select(5), Select(6), Select(7),
    {IDC_STATIC, ControlKind::GroupBox, "Hex 颜色值", 7, 6, 201, 117, false},
    {IDC_STATIC, kStatic, "红", 151, 28, 10, 10, false},
    {IDC_RED, ControlKind::NumberEdit, "", 165, 23, 34, 14, true},
    {IDC_RED_SPIN, ControlKind::UpDown, "", 191, 23, 13, 15, false},
    {IDC_STATIC, kStatic, "绿", 151, 49, 10, 9, false},
    {IDC_GREEN, ControlKind::NumberEdit, "", 165, 44, 34, 14, true},
    {IDC_GREEN_SPIN, ControlKind::UpDown, "", 191, 45, 13, 15, false},
    {IDC_STATIC, kStatic, "蓝", 151, 69, 10, 8, false},
    {IDC_BLUE, ControlKind::NumberEdit, "", 165, 65, 34, 14, true},
    {IDC_BLUE_SPIN, ControlKind::UpDown, "", 191, 65, 13, 15, false},
    {IDC_STATIC, kStatic, "编辑色值：", 152, 87, 49, 9, false},
    {IDC_HEX, ControlKind::Edit, "", 152, 100, 45, 14, true},
    {IDOK, kPush, "隐藏...", 216, 10, 45, 18, true},
    {IDC_SETTINGS, kPush, "设置...", 216, 113, 45, 18, true},
    {IDC_ABOUT, kPush, "关于...", 216, 135, 45, 18, true},
    {IDC_PALETTE, kPush, "调色板", 216, 79, 45, 18, true},
    {IDC_EXIT, kPush, "退出 ->", 216, 157, 45, 18, true},
    {IDC_STATIC, ControlKind::GroupBox, "状态", 7, 127, 201, 48, false},
    {IDC_STATUS, kStatic, "", 19, 141, 179, 24, false},
    {IDC_PICKER_TOGGLE, kPush, "取色器", 216, 57, 45, 18, true},
};
// clang-format on

constexpr ControlTemplate kPickerControls[] = {
    {IDC_PICK, kPush, "取色", 0, 32, 33, 12, true},
    {IDC_SWATCH, kStatic, "", 0, 0, 32, 32, false},
};

constexpr ControlKind kCheck = ControlKind::CheckBox;

constexpr ControlTemplate kOptionsPageControls[] = {
    {IDC_DESKTOP_SHORTCUT, kCheck, "在桌面创建快捷方式", 7, 7, 97, 11, true},
    {IDC_START_HIDDEN, kCheck, "启动后隐藏到任务栏", 7, 23, 97, 11, true},
    {IDC_SMALL_WINDOW, kCheck, "启动后显示浮动窗口", 7, 39, 97, 11, true},
    {IDC_STARTUP_SHORTCUT, kCheck, "加入开始菜单自动运行", 7, 55, 127, 11, true},
};

constexpr ControlTemplate kOptionsPageMoreControls[] = {
    {IDC_KEEP_SLOTS, kCheck, "退出后保留色值，下次启动时恢复", 7, 7, 166, 11, true},
};

// The texts of the About box are the project's own; the two links show a text of their own and
// get their targets when the box opens. The links are tab stops, so that the keyboard reaches
// them.
// clang-format off
constexpr ControlTemplate kAboutControls[] = {
    {IDC_STATIC, ControlKind::Icon, "128", 21, 26, 21, 21, false},
    {IDC_VERSION, kStatic, "", 55, 29, 133, 10, false},
    {IDC_LEGAL, kStatic, "", 55, 43, 141, 9, false},
    {IDOK, kPush, "关闭", 178, 139, 50, 20, true},
    {IDC_STATIC, ControlKind::GroupBox, "版权信息", 7, 7, 239, 153, false},
    {IDC_STATIC, kStatic, "本软件为免费软件，可以自由使用、复制和分发；\n使用本软件的风险由使用者自行承担。",
     55, 56, 172, 18, false},
    {IDC_CREDIT, kStatic, "Tintpost 项目", 55, 78, 62, 10, false},
    {IDC_LINK_MAIL, kStatic, "意见与建议", 122, 77, 84, 10, true},
    {IDC_LINK_HOME, kStatic, "Tintpost 使用说明", 56, 90, 138, 9, true},
    {IDC_STATIC, ControlKind::EtchedLine, "", 55, 103, 174, 1, false},
    {IDC_STATIC, kStatic, "特别感谢以下热心网友参与测试：", 55, 109, 171, 10, false},
    {IDC_STATIC, kStatic, "每一位试用本软件并报告问题的朋友", 55, 121, 174, 10, false},
};
// clang-format on

}  // namespace

const DialogTemplate& MainDialogTemplate() {
    static const DialogTemplate t{IDD_MAIN, "Tintpost Ver 1.0", "宋体", 9, 268, 183, kMainControls};
    return t;
}

const DialogTemplate& OptionsPageTemplate() {
    static const DialogTemplate t{IDD_OPTIONS_PAGE,    "常规", "宋体", 9, 180, 109,
                                  kOptionsPageControls};
    return t;
}

// The second page is as large as the first, so that the sheet keeps its size.
const DialogTemplate& OptionsPageMoreTemplate() {
    static const DialogTemplate t{IDD_OPTIONS_PAGE_MORE,   "更多", "宋体", 9, 180, 109,
                                  kOptionsPageMoreControls};
    return t;
}

const DialogTemplate& AboutDialogTemplate() {
    static const DialogTemplate t{IDD_ABOUTBOX, "关于Tintpost Ver 1.0", "宋体", 9, 253,
                                  167,          kAboutControls};
    return t;
}

const DialogTemplate& PickerDialogTemplate() {
    static const DialogTemplate t{IDD_PICKER, "", "宋体", 9, 33, 43, kPickerControls};
    return t;
}

}  // namespace res
