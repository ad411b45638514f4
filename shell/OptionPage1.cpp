/*
 * Shows four option states as check boxes and carries them out on OK. The constructor reads the
 * states and fills the boxes; DoDataExchange(true) has to copy the boxes back before OnOK, which
 * applies m_states and never looks at the boxes.
 */
#include "shell/OptionPage1.h"

#include "res/DialogTemplates.h"
#include "res/Resource.h"

// Both references are kept for OnOK, so the two objects must outlive the page.
COptionPage1::COptionPage1(IShortcuts& shortcuts, ISettings& settings)
    : m_shortcuts(shortcuts),
      m_settings(settings),
      m_states(ReadOptionStates(shortcuts, settings)) {
    CreateFromTemplate(res::OptionsPageTemplate());
    m_chkDesktopShortcut = Box(IDC_DESKTOP_SHORTCUT);
    m_chkStartupShortcut = Box(IDC_STARTUP_SHORTCUT);
    m_chkStartHidden = Box(IDC_START_HIDDEN);
    m_chkSmallWindow = Box(IDC_SMALL_WINDOW);
    // Comes last because Exchange dereferences the box pointers set above.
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
    m_applied = !m_failures.Any();
}
