// The options sheet: the pages' tabs (COptionPage1, "常规"; COptionPageMore, "更多") above OK and
// Cancel only. New pages are made each time the sheet opens, so they always show the shortcuts
// and settings as they are at that moment.
#pragma once

#include <QDialog>
#include <QList>

#include "dialogkit/DialogEnterKey.h"

class COptionPage;
class QPushButton;
class QTabWidget;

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
    int m_startPage = 0;
    CDialogEnterKey m_enterKey{this};  // Enter on a check box is OK
};
