// The options sheet's page "更多" of template 147.
#pragma once

#include "shell/OptionPage.h"

class ISettings;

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
    bool KeepSlots() const { return m_keepSlots; }

private:
    ISettings& m_settings;
    bool m_keepSlots = false;
    bool m_keptAtStart = false;
    QCheckBox* m_chkKeepSlots = nullptr;
};
