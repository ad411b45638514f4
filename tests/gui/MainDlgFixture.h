// A fresh application object for each test, built with the real clipboard, settings and
// shortcuts (all work under the offscreen platform) and a fake screen, input grab, launcher and
// tray; its main window is shown, with helpers that find its controls by id.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/TintpostApp.h"
#include "controls/DblClkFlatButton.h"
#include "controls/HexEdit.h"
#include "gui/Fakes.h"
#include "mainwnd/MainDlg.h"
#include "picker/PickerOwner.h"
#include "platform/freedesktop/SettingsStore.h"
#include "platform/freedesktop/Shortcuts.h"
#include "platform/freedesktop/SlotStateFile.h"
#include "platform/posix/ProgramFile.h"
#include "platform/qt/QtClipboard.h"
#include "platform/x11/X11WindowHints.h"

// Closes every modal dialog that opens while it lives, and counts them.
class ModalDialogCloser {
public:
    ModalDialogCloser() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            ++dialogs;
            d->reject();
        });
        m_timer.start(1);
    }
    int dialogs = 0;

private:
    QTimer m_timer;
};

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        QGuiApplication::clipboard()->setText(QStringLiteral("#ABCDEF"));  // present at start
        // Shown at start unless a test says otherwise (a first start would hide the window).
        settings.ReadStartHidden();
        settings.WriteMinimize(false);
        Open();
    }
    // A new application object over the same services, its main window shown.
    void Open() {
        dlg = nullptr;
        app.reset();
        app = std::make_unique<CTintpostApp>(SAppServices{clipboard, screen, grab, settings,
                                                          shortcuts, launcher, tray, program,
                                                          windowHints, notifications, keptSlots});
        dlg = &app->MainWnd();
        dlg->show();
    }
    void TearDown() override { app.reset(); }

    template <class T>
    T* Item(int id) {
        T* w = dlg->findChild<T*>(QStringLiteral("ctl%1").arg(id));
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    // Waits until the window shows its slots as they are: their labels, colour buttons, names
    // and tray items follow the slots at the next refresh of the window's frame clock.
    void Settled() {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !dlg->ViewsPending(); }));
    }
    // A control's text as the window shows it.
    QString Text(int id) {
        Settled();
        auto* w = Item<QWidget>(id);
        if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
        if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
        return {};
    }
    std::string Slot(int n) const { return dlg->Slots().At(n).text; }
    // The main window as its floating window tells it things.
    IPickerOwner& FloatWndOwner() { return *dlg; }
    // What a colour button reports of a double click, without the clicks around it.
    void ReportDoubleClick(int id) { Q_EMIT Item<CDblClkFlatButton>(id)->DoubleClicked(); }
    // The colour slot n's button shows.
    colour::PackedColor Colour(int n) {
        Settled();
        return Item<CDblClkFlatButton>(ColorId(n))->NormalBackColor();
    }
    QString Editor() {
        return Text(IDC_RED) + "," + Text(IDC_GREEN) + "," + Text(IDC_BLUE) + " " + Text(IDC_HEX);
    }
    void Copy(const char* text) { QGuiApplication::clipboard()->setText(QString::fromUtf8(text)); }
    void Type(int id, const QString& keys) {
        auto* e = Item<CHexEdit>(id);
        e->setFocus();
        e->selectAll();
        if (keys.isEmpty()) {
            QTest::keyClick(e, Qt::Key_Backspace);
        } else {
            QTest::keyClicks(e, keys);  // the first key replaces the selection
        }
    }

    CQtClipboard clipboard;
    FakeScreen screen;
    FakeGrab grab;
    FakeTray tray;
    CProgramFile program;
    CX11WindowHints windowHints;  // does nothing offscreen
    CSettingsStore settings;
    CSlotStateFile keptSlots;  // in the test's own state folder
    // For this test's own program file, in the run's home folder.
    CShortcuts shortcuts{program.Path()};
    FakeLauncher launcher;
    FakeNotifications notifications;
    std::unique_ptr<CTintpostApp> app;
    CMainDlg* dlg = nullptr;
};
