#include "shell/OptionSheet.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "dialogkit/DialogTemplate.h"
#include "platform/Settings.h"
#include "platform/Shortcuts.h"
#include "res/DialogTemplates.h"
#include "res/Resource.h"
#include "res/Strings.h"

namespace {

// A page of check boxes as its template lays them out.
void CreateCheckBoxPage(QWidget* page, const DialogTemplate& tmpl) {
    const QFont font = DialogFont(tmpl);
    page->setFont(font);
    const DialogBaseUnits base = BaseUnitsForFont(font);
    page->setWindowTitle(QString::fromUtf8(tmpl.caption));
    page->setFixedSize(DialogUnitsToPixels(QSize(tmpl.cx, tmpl.cy), base));
    CreateControls(tmpl, base, [page](const ControlTemplate& c) {
        auto* box = new QCheckBox(QString::fromUtf8(c.text), page);
        // The page's focus is its first control, as a sheet opens with it.
        if (!page->focusProxy()) page->setFocusProxy(box);
        return box;
    });
}

void Bind(QWidget* page, int id, QCheckBox*& member) {
    member = page->findChild<QCheckBox*>(QStringLiteral("ctl%1").arg(id));
    if (!member) qFatal("options page template: no check box %d", id);
}

void Exchange(bool save, QCheckBox* box, bool& member) {
    if (save) {
        member = box->isChecked();
    } else {
        box->setChecked(member);
    }
}

}  // namespace

COptionPage1::COptionPage1(IShortcuts& shortcuts, ISettings& settings)
    : m_shortcuts(shortcuts),
      m_settings(settings),
      m_states(ReadOptionStates(shortcuts, settings)) {
    CreateCheckBoxPage(this, res::OptionsPageTemplate());
    const auto bind = [this](int id, QCheckBox*& member) { Bind(this, id, member); };
    bind(IDC_DESKTOP_SHORTCUT, m_chkDesktopShortcut);
    bind(IDC_STARTUP_SHORTCUT, m_chkStartupShortcut);
    bind(IDC_START_HIDDEN, m_chkStartHidden);
    bind(IDC_SMALL_WINDOW, m_chkSmallWindow);
    DoDataExchange(false);
}

void COptionPage1::DoDataExchange(bool save) {
    const auto check = [save](QCheckBox* box, bool& member) { Exchange(save, box, member); };
    check(m_chkDesktopShortcut, m_states.desktopShortcut);
    check(m_chkStartupShortcut, m_states.startupShortcut);
    check(m_chkStartHidden, m_states.startHidden);
    check(m_chkSmallWindow, m_states.smallWindow);
}

void COptionPage1::OnOK() {
    m_failures = ApplyOptionStates(m_states, m_shortcuts, m_settings);
    m_bApplied = !m_failures.Any();
}

COptionPageMore::COptionPageMore(ISettings& settings)
    : m_settings(settings),
      m_bKeepSlots(settings.Get(setting::kKeepSlots)),
      m_bKeptAtStart(m_bKeepSlots) {
    CreateCheckBoxPage(this, res::OptionsPageMoreTemplate());
    Bind(this, IDC_KEEP_SLOTS, m_chkKeepSlots);
    DoDataExchange(false);
}

void COptionPageMore::DoDataExchange(bool save) {
    Exchange(save, m_chkKeepSlots, m_bKeepSlots);
}

void COptionPageMore::OnOK() {
    m_bApplied =
        m_bKeepSlots == m_bKeptAtStart || m_settings.Set(setting::kKeepSlots, m_bKeepSlots);
}

COption::COption(const QString& caption, QWidget* parent, int selectPage)
    : QDialog(parent), m_nStartPage(selectPage) {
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
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void COption::AddPage(COptionPage* page) {
    m_pages << page;
    m_tabs->addTab(page, page->windowTitle());
}

void COption::OnInitDialog() {
    m_btnOk->setText(res::LoadString(IDS_SHEET_OK));
    m_btnCancel->setText(res::LoadString(IDS_SHEET_CANCEL));
    if (m_nStartPage >= 0 && m_nStartPage < m_tabs->count()) m_tabs->setCurrentIndex(m_nStartPage);
    if (QWidget* page = m_tabs->currentWidget()) page->setFocus();
}

int COption::DoModal() {
    OnInitDialog();
    setWindowModality(parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    return exec();
}

void COption::accept() {
    for (COptionPage* page : m_pages) page->DoDataExchange(true);
    for (COptionPage* page : m_pages) page->OnOK();
    QDialog::accept();
}

void COption::reject() {
    for (COptionPage* page : m_pages) page->OnCancel();
    QDialog::reject();
}
