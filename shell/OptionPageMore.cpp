/*
 * Edits a single setting through a check box, remembering the value it had at construction so that
 * OnOK can tell a change from none.
 */
#include "shell/OptionPageMore.h"

#include "platform/Settings.h"
#include "res/DialogTemplates.h"
#include "res/Resource.h"

COptionPageMore::COptionPageMore(ISettings& settings)
    : m_settings(settings),
      m_keepSlots(settings.Get(setting::kKeepSlots)),
      m_keptAtStart(m_keepSlots) {
    CreateFromTemplate(res::OptionsPageMoreTemplate());
    m_chkKeepSlots = Box(IDC_KEEP_SLOTS);
    DoDataExchange(false);
}

void COptionPageMore::DoDataExchange(bool save) {
    Exchange(save, m_chkKeepSlots, m_keepSlots);
}

void COptionPageMore::OnOK() {
    // With the box unchanged, || skips Set and the page counts as applied; after a change the
    // result is what Set returns.
    m_applied = m_keepSlots == m_keptAtStart || m_settings.Set(setting::kKeepSlots, m_keepSlots);
}
