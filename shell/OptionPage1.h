// The options sheet's page "常规" of template 145: four check boxes for the two shortcuts and the
// two start-up settings. Made each time the sheet opens, so it shows them as they are then.
#pragma once

#include "shell/OptionPage.h"
#include "shell/OptionStates.h"

class IShortcuts;
class ISettings;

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
