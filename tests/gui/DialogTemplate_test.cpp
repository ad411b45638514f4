// The controls the dialog kit makes from a template: their focus, names, frames, icons and labels.
#include "dialogkit/DialogTemplate.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <map>
#include <string>

namespace {

// clang-format off
constexpr ControlTemplate kControls[] = {
    {101, ControlKind::PushButton, "tab stop", 8, 8, 40, 14, true},
    {102, ControlKind::PushLikeCheckBox, "no tab stop", 8, 24, 40, 14, false},
    {103, ControlKind::Static, "link", 8, 40, 40, 10, false},
    {IDC_STATIC, ControlKind::Static, "text", 50, 40, 40, 10, false},
    {IDC_STATIC, ControlKind::Icon, "icon", 50, 8, 4, 4, false},
    {IDC_STATIC, ControlKind::GroupBox, "frame", 0, 0, 100, 60, false},
    {IDC_STATIC, ControlKind::Static, "label", 0, 50, 20, 10, false},
    {104, ControlKind::Edit, "field", 20, 50, 40, 10, true},
};
// clang-format on
const DialogTemplate kTemplate{999, "", "宋体", 9, 100, 60, kControls};

TEST(DialogTemplate, ControlsTakeTheirFocusFramesAndIconsFromTheTemplate) {
    QWidget dialog;
    std::map<std::string, QWidget*> made;  // by their texts
    // Base units of 4 by 8 make dialog units pixels.
    CreateControls(kTemplate, {4, 8}, [&](const ControlTemplate& c) {
        const QString text = QString::fromUtf8(c.text);
        QWidget* w = nullptr;
        if (c.kind == ControlKind::GroupBox) {
            w = new QGroupBox(text, &dialog);
        } else if (c.kind == ControlKind::Icon) {
            auto* icon = new QLabel(&dialog);
            icon->setPixmap(QPixmap(32, 32));
            w = icon;
        } else if (c.kind == ControlKind::Static) {
            w = new QLabel(text, &dialog);
            // A static whose class takes the focus from a click, as a link does.
            if (c.id == 103) w->setFocusPolicy(Qt::ClickFocus);
        } else if (c.kind == ControlKind::Edit) {
            w = new QLineEdit(&dialog);
        } else {
            w = new QPushButton(text, &dialog);
        }
        made[c.text] = w;
        return w;
    });

    const struct {
        const char* text;
        Qt::FocusPolicy focus;
        const char* name;
    } cases[] = {
        // clang-format off
        {"tab stop", Qt::StrongFocus, "ctl101"},
        {"no tab stop", Qt::ClickFocus, "ctl102"},
        {"link", Qt::ClickFocus, "ctl103"},
        {"text", Qt::NoFocus, ""},
        {"frame", Qt::NoFocus, ""},
        // clang-format on
    };
    for (const auto& c : cases) {
        EXPECT_EQ(made[c.text]->focusPolicy(), c.focus) << c.text;
        EXPECT_EQ(made[c.text]->objectName(), QLatin1String(c.name)) << c.text;
    }
    // Made last, the frame is still drawn behind the controls, and lets their clicks through.
    EXPECT_EQ(dialog.children().first(), made["frame"]);
    EXPECT_TRUE(made["frame"]->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The icon's box is smaller than its picture, which it shows whole.
    EXPECT_EQ(made["icon"]->geometry(), QRect(50, 8, 32, 32));
    // A static text labels the field right after it, and no other control.
    EXPECT_EQ(static_cast<QLabel*>(made["label"])->buddy(), made["field"]);
    EXPECT_EQ(static_cast<QLabel*>(made["text"])->buddy(), nullptr);
}

}  // namespace
