// The peer of the start-up benchmark: a bare Qt dialog with as many widgets as a small utility's
// main window (45) and of about its size, doing nothing else.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dlg;
    dlg.setWindowTitle(QStringLiteral("BareDialog"));
    dlg.setFixedSize(470, 320);

    // 2 frames, 8 rows of 4, 3 labelled spin boxes, 1 edit, 1 status text, 3 commands: 45.
    const auto place = [](QWidget* w, int x, int y, int cx, int cy) {
        w->setGeometry(x, y, cx, cy);
    };
    place(new QGroupBox(QStringLiteral("Values"), &dlg), 12, 10, 350, 205);
    place(new QGroupBox(QStringLiteral("Status"), &dlg), 12, 222, 350, 84);
    for (int row = 0; row < 8; ++row) {
        const int y = 36 + 21 * row;
        place(new QCheckBox(&dlg), 22, y, 16, 18);
        place(new QLabel(QStringLiteral("#000000"), &dlg), 48, y, 70, 18);
        place(new QPushButton(&dlg), 124, y, 94, 18);
        place(new QPushButton(&dlg), 234, y, 16, 18);
    }
    for (int i = 0; i < 3; ++i) {
        place(new QLabel(QStringLiteral("C%1").arg(i), &dlg), 264, 46 + 36 * i, 18, 18);
        place(new QSpinBox(&dlg), 288, 40 + 36 * i, 60, 24);
    }
    place(new QLineEdit(&dlg), 266, 174, 80, 24);
    place(new QLabel(&dlg), 32, 246, 310, 42);
    for (int i = 0; i < 3; ++i) {
        place(new QPushButton(QStringLiteral("Command %1").arg(i), &dlg), 378, 18 + 96 * i, 78, 32);
    }

    dlg.show();
    return QApplication::exec();
}
