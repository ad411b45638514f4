/*
 * Runs a modal dialog that shows option pages as tabs and tells them how it ended. Pages are added
 * before DoModal, which finishes the set-up and blocks in exec; accept or reject then passes the
 * outcome to every page in the order added.
 */
#include "shell/OptionSheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "res/Resource.h"
#include "res/Strings.h"
#include "shell/OptionPage.h"

COption::COption(const QString& caption, QWidget* parent, int selectPage)
    : QDialog(parent), m_startPage(selectPage) {
    setWindowTitle(caption);
    // The window manager's menu then offers to minimise the sheet, too.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    m_tabs = new QTabWidget(this);
    auto* buttons = new QDialogButtonBox(this);
    m_btnOk = buttons->addButton(QDialogButtonBox::Ok);
    m_btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
    m_btnOk->setObjectName(QStringLiteral("ctl%1").arg(IDOK));
    m_btnCancel->setObjectName(QStringLiteral("ctl%1").arg(IDCANCEL));
    connect(buttons, &QDialogButtonBox::accepted, this, &COption::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &COption::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    // Holds the sheet at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The tab widget becomes the page's parent and deletes it; m_pages only borrows the pointer. The
// caption is read here once, so the page must have it already.
void COption::AddPage(COptionPage* page) {
    m_pages << page;
    m_tabs->addTab(page, page->windowTitle());
}

void COption::OnInitDialog() {
    m_btnOk->setText(res::LoadString(IDS_SHEET_OK));
    m_btnCancel->setText(res::LoadString(IDS_SHEET_CANCEL));
    // Pages count from 0. With two pages, a start page of 2 or -1 is ignored and the current tab
    // stays.
    if (m_startPage >= 0 && m_startPage < m_tabs->count()) m_tabs->setCurrentIndex(m_startPage);
    if (QWidget* page = m_tabs->currentWidget()) page->setFocus();
}

int COption::DoModal() {
    OnInitDialog();
    setWindowModality(parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    return exec();
}

void COption::accept() {
    // Every page's boxes are read before the first page acts. The sheet closes even if a page
    // fails, which the page's Applied() then tells.
    for (COptionPage* page : m_pages) page->DoDataExchange(true);
    for (COptionPage* page : m_pages) page->OnOK();
    QDialog::accept();
}

// Escape and the title bar's close button end here as well, through QDialog.
void COption::reject() {
    for (COptionPage* page : m_pages) page->OnCancel();
    QDialog::reject();
}
