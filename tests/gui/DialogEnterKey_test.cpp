// Enter goes to the dialog wherever the focus is, also where the desktop's key scheme makes
// every button take Enter as Space (GNOME's): a button of that kind stands in for such a scheme.
#include "dialogkit/DialogEnterKey.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

namespace {

// A button that a press of Return or Enter clicks, as Qt's buttons do under GNOME's scheme.
class EnterTakingButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent*) override {}
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(e);
    }
};

class Dialog : public QDialog {
public:
    int enters = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) ++enters;
    }
};

TEST(DialogEnterKey, EnterOnAButtonGoesToTheDialogAndAFocusedPushButtonKeepsIt) {
    Dialog dlg;
    auto* flat = new EnterTakingButton(&dlg);
    auto* push = new QPushButton(QStringLiteral("OK"), &dlg);
    int flatClicks = 0, pushClicks = 0;
    QObject::connect(flat, &QAbstractButton::clicked, [&] { ++flatClicks; });
    QObject::connect(push, &QAbstractButton::clicked, [&] { ++pushClicks; });
    const CDialogEnterKey enterKey(&dlg);
    dlg.show();

    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(flat, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QTest::keyClick(push, key);
    }
    EXPECT_EQ(flatClicks, 0);
    EXPECT_EQ(dlg.enters, 2);
    EXPECT_EQ(pushClicks, 2);

    // Space is still the button's own; another window's buttons are left alone.
    QTest::keyClick(flat, Qt::Key_Space);
    EXPECT_EQ(flatClicks, 1);
    QDialog other;
    auto* foreign = new EnterTakingButton(&other);
    int foreignClicks = 0;
    QObject::connect(foreign, &QAbstractButton::clicked, [&] { ++foreignClicks; });
    QTest::keyClick(foreign, Qt::Key_Return);
    EXPECT_EQ(foreignClicks, 1);
    EXPECT_EQ(dlg.enters, 2);
}

}  // namespace
