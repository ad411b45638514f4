// Enter means a dialog's default command wherever the focus is, as on the desktop the dialogs
// were designed for. Some desktops' key schemes make Return and Enter press the button that has
// the focus, as Space does (GNOME's, through Qt's platform theme, where Qt's buttons take both
// keys): an owner-drawn button or a check box with the focus then took Enter for itself, and
// Enter in the main window copied a slot instead of hiding it. While this object lives, Return
// and Enter pressed on a button of the dialog that is not a push button go to the dialog
// instead. A push button with the focus still takes them, as it does there too.
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

class CDialogEnterKey : public QObject {
public:
    explicit CDialogEnterKey(QWidget* dialog);
    ~CDialogEnterKey() override;
    CDialogEnterKey(const CDialogEnterKey&) = delete;
    CDialogEnterKey& operator=(const CDialogEnterKey&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_dialog;
};
