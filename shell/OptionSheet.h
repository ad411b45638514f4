// The options sheet: a page of four check boxes for the two shortcuts and the two start-up
// settings and a page "更多" for keeping the slots, with OK and Cancel only. New pages are made
// each time the sheet opens, so they always show the shortcuts and settings as they are at that
// moment.
#pragma once

#include <QDialog>

#include "dialogkit/DialogEnterKey.h"
#include "shell/OptionStates.h"

class QCheckBox;
class QPushButton;
class QTabWidget;
class IShortcuts;
class ISettings;

// A page of the sheet: its boxes and what the sheet's buttons do with them.
class COptionPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Between the members and the check boxes: into the boxes, or (save) out of them.
    virtual void DoDataExchange(bool save) = 0;
    // The sheet's OK, after the boxes were read: carries out the states.
    virtual void OnOK() = 0;
    // The sheet's Cancel: nothing is touched.
    virtual void OnCancel() {}
    // Whether the last OK carried out all the page's states.
    bool Applied() const { return m_bApplied; }

protected:
    bool m_bApplied = false;
};

// The page "常规" of template 145.
class COptionPage1 : public COptionPage {
    Q_OBJECT
public:
    COptionPage1(IShortcuts& shortcuts, ISettings& settings);

    void DoDataExchange(bool save) override;
    void OnOK() override;
    // What the last OK could not carry out.
    const SOptionFailures& Failures() const { return m_failures; }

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

// The page "更多" of template 147: whether the slots are kept from one run to the next. Its OK
// writes the setting only when the box was changed, so that the settings of a user who never
// ticks it stay as they were.
class COptionPageMore : public COptionPage {
    Q_OBJECT
public:
    explicit COptionPageMore(ISettings& settings);

    void DoDataExchange(bool save) override;
    void OnOK() override;
    // The box's state as OK left it (as the page was made before an OK).
    bool KeepSlots() const { return m_bKeepSlots; }

private:
    ISettings& m_settings;
    bool m_bKeepSlots = false;
    bool m_bKeptAtStart = false;
    QCheckBox* m_chkKeepSlots = nullptr;
};

// The sheet: the pages' tabs above OK and Cancel, no Apply or Help. It offers a minimise button.
class COption : public QDialog {
    Q_OBJECT
public:
    COption(const QString& caption, QWidget* parent, int selectPage);

    void AddPage(COptionPage* page);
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
    QList<COptionPage*> m_pages;
    int m_nStartPage = 0;
    CDialogEnterKey m_enterKey{this};  // Enter on a check box is OK
};
