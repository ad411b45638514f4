// The options sheet: one page of four check boxes for the two shortcuts and the two start-up
// settings, with OK and Cancel only. A new page is made each time the sheet opens, so it always
// shows the shortcuts and settings as they are at that moment.
#pragma once

#include <QDialog>

#include "dialogkit/DialogEnterKey.h"
#include "shell/OptionStates.h"

class QCheckBox;
class QPushButton;
class QTabWidget;
class IShortcuts;
class ISettings;

// The page "常规" of template 145.
class COptionPage1 : public QWidget {
    Q_OBJECT
public:
    COptionPage1(IShortcuts& shortcuts, ISettings& settings);

    // Between the members and the check boxes: into the boxes, or (save) out of them.
    void DoDataExchange(bool save);
    // The sheet's OK, after the boxes were read: carries out the four states.
    void OnOK();
    // Whether the last OK carried out all four.
    bool Applied() const { return !m_failures.Any(); }
    // What the last OK could not carry out, said as the status line says it; empty when nothing.
    QString NotKept() const { return NotKeptText(m_states, m_failures); }
    // The sheet's Cancel: nothing is touched.
    void OnCancel() {}

    const SOptionStates& States() const { return m_states; }

private:
    IShortcuts& m_shortcuts;
    ISettings& m_settings;
    SOptionStates m_states;
    SOptionFailures m_failures;
    QCheckBox* m_chkDesktopShortcut = nullptr;
    QCheckBox* m_chkStartupShortcut = nullptr;
    QCheckBox* m_chkStartHidden = nullptr;
    QCheckBox* m_chkSmallWindow = nullptr;
};

// The sheet: the pages' tabs above OK and Cancel, no Apply or Help. It offers a minimise button.
class COption : public QDialog {
    Q_OBJECT
public:
    COption(const QString& caption, QWidget* parent, int selectPage);

    void AddPage(COptionPage1* page);
    // Modal over its parent window; the result says which button ended it.
    int DoModal();

    // OK: every page takes its boxes' states and carries them out. Cancel: nothing is touched.
    void accept() override;
    void reject() override;

private:
    void OnInitDialog();

    QTabWidget* m_tabs = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QList<COptionPage1*> m_pages;
    int m_nStartPage = 0;
    CDialogEnterKey m_enterKey{this};  // Enter on a check box is OK
};
