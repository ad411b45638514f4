// The peer of the start-up benchmark: a bare Qt dialog with as many widgets as a small utility's
// main window (45) and of about its size, doing nothing else.
//
//   BareDialog [--cjk]
//
// --cjk gives it Chinese captions in a CJK font, the first of a few a Linux desktop has, as
// tintpost's windows have: a CJK font costs more to load and hint than a Latin one, and this
// peer shows how much of a start that is.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <cstring>

int main(int argc, char** argv) {
    const bool cjk = argc > 1 && std::strcmp(argv[1], "--cjk") == 0;
    QApplication app(argc, argv);
    QDialog dlg;
    dlg.setWindowTitle(QStringLiteral("BareDialog"));
    dlg.setFixedSize(470, 320);
    if (cjk) {
        const QStringList installed = QFontDatabase::families();
        for (const char* family : {"SimSun", "WenQuanYi Micro Hei", "Noto Sans CJK SC"}) {
            if (!installed.contains(QString::fromLatin1(family), Qt::CaseInsensitive)) continue;
            QFont font(QString::fromLatin1(family));
            font.setPointSize(9);
            dlg.setFont(font);
            break;
        }
    }
    const auto text = [cjk](const char* latin, const char* chinese) {
        return QString::fromUtf8(cjk ? chinese : latin);
    };

    // 2 frames, 8 rows of 4, 3 labelled spin boxes, 1 edit, 1 status text, 3 commands: 45.
    const auto place = [](QWidget* w, int x, int y, int cx, int cy) {
        w->setGeometry(x, y, cx, cy);
    };
    place(new QGroupBox(text("Values", "颜色值"), &dlg), 12, 10, 350, 205);
    place(new QGroupBox(text("Status", "状态"), &dlg), 12, 222, 350, 84);
    for (int row = 0; row < 8; ++row) {
        const int y = 36 + 21 * row;
        place(new QCheckBox(&dlg), 22, y, 16, 18);
        place(new QLabel(QStringLiteral("#000000"), &dlg), 48, y, 70, 18);
        place(new QPushButton(&dlg), 124, y, 94, 18);
        place(new QPushButton(&dlg), 234, y, 16, 18);
    }
    for (int i = 0; i < 3; ++i) {
        const char* const names[] = {"红", "绿", "蓝"};
        place(new QLabel(cjk ? QString::fromUtf8(names[i]) : QStringLiteral("C%1").arg(i), &dlg),
              264, 46 + 36 * i, 18, 18);
        place(new QSpinBox(&dlg), 288, 40 + 36 * i, 60, 24);
    }
    place(new QLineEdit(&dlg), 266, 174, 80, 24);
    place(new QLabel(text("", "初始化完成。\n等待接收新的颜色值。"), &dlg), 32, 246, 310, 42);
    for (int i = 0; i < 3; ++i) {
        const char* const commands[] = {"隐藏...", "设置...", "关于..."};
        place(new QPushButton(
                  cjk ? QString::fromUtf8(commands[i]) : QStringLiteral("Command %1").arg(i), &dlg),
              378, 18 + 96 * i, 78, 32);
    }

    dlg.show();
    return QApplication::exec();
}
