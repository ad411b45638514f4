// The options sheet, opened by the Settings button and the tray menu's settings item.
#include "mainwnd/MainDlg.h"
#include "res/Strings.h"
#include "shell/OptionPage1.h"
#include "shell/OptionPageMore.h"
#include "shell/OptionSheet.h"

void CMainDlg::OnSettings() {
    COption sheet(res::LoadString(IDS_OPTIONS_CAPTION), this, 0);
    COptionPage1 page(m_services.shortcuts, m_services.settings);
    COptionPageMore more(m_services.settings);
    sheet.AddPage(&page);
    sheet.AddPage(&more);
    // The program may be told to end while the sheet is up: the sheet goes first, as Cancel.
    connect(this, &QDialog::finished, &sheet, &QDialog::reject);
    if (sheet.DoModal() != QDialog::Accepted) return;
    if (more.Applied()) OnKeepSlotsOption(more.KeepSlots());
    if (!page.Applied() || !more.Applied()) {
        // Otherwise the loss shows only as a box that has lost its tick at the next opening.
        // The page "更多" keeps its one state in the settings file.
        SOptionFailures failed = page.Failures();
        failed.settingsFile = failed.settingsFile || !more.Applied();
        SetStatusText(NotKeptText(page.States(), failed).toStdString());
    }
}
