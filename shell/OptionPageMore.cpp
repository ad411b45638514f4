#include "shell/OptionPageMore.h"

#include "platform/Settings.h"
#include "res/DialogTemplates.h"
#include "res/Resource.h"

COptionPageMore::COptionPageMore(ISettings& settings)
    : m_settings(settings),
      m_bKeepSlots(settings.Get(setting::kKeepSlots)),
      m_bKeptAtStart(m_bKeepSlots) {
    CreateFromTemplate(res::OptionsPageMoreTemplate());
    m_chkKeepSlots = Box(IDC_KEEP_SLOTS);
    DoDataExchange(false);
}

void COptionPageMore::DoDataExchange(bool save) {
    Exchange(save, m_chkKeepSlots, m_bKeepSlots);
}

void COptionPageMore::OnOK() {
    m_bApplied =
        m_bKeepSlots == m_bKeptAtStart || m_settings.Set(setting::kKeepSlots, m_bKeepSlots);
}
