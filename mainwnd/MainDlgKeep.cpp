// Keeping the slots from one run to the next, for a user who ticks the box on the options page
// "更多". Off, none of this reads or writes anything beyond the one setting read at start.
//
// A change is saved once the event loop is back, so that a burst of changes (a pick fills a slot
// and the editor follows) costs one write, and an end by SIGKILL loses at most the last change.
#include <QTimer>

#include "controls/FlatToggleButton.h"
#include "mainwnd/MainDlg.h"
#include "platform/Settings.h"
#include "platform/SlotStore.h"

// Start-up, once the default slots are in the table and before the editor shows the current
// one: the kept slots replace them. Answers whether they are kept.
bool CMainDlg::RestoreKeptSlots() {
    if (!m_services.settings.Get(setting::kKeepSlots)) return false;
    const std::optional<SKeptSlots> kept = m_services.keptSlots.Load();
    m_keptFileSound = kept.has_value();
    if (!kept) return true;
    for (int n = 1; n <= colour::kSlotCount; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        m_slots.At(n).text = kept->texts[i];
        m_slots.At(n).locked = kept->locked[i];
        m_btnLock[i]->SetLatched(kept->locked[i] ? 1 : 0);
    }
    m_slots.RecomputeAllComponents();
    m_slots.SetCurrentSlot(kept->current);
    return true;
}

// The end of start-up: what the editor did while it was filled is no change of the user's.
void CMainDlg::StartKeepingSlots(bool keep) {
    // At the end of the run whatever is pending goes out, and a sound file is brought up to date;
    // a broken one stays as it was unless the slots were changed.
    connect(this, &QDialog::finished, this, [this] {
        if (m_keepSlots && (m_keptFileSound || m_slotsChanged)) SaveKeptSlots();
    });
    if (!keep) return;
    if (m_slots.CurrentSlot() != 1) MarkSelectedSlot(m_slots.CurrentSlot());
    m_keepSlots = true;
}

void CMainDlg::OnSlotsChanged() {
    if (!m_keepSlots) return;
    m_slotsChanged = true;
    if (m_savePending) return;
    m_savePending = true;
    QTimer::singleShot(0, this, &CMainDlg::SaveKeptSlots);
}

void CMainDlg::SaveKeptSlots() {
    m_savePending = false;
    if (!m_keepSlots) return;
    SKeptSlots kept;
    for (int n = 1; n <= colour::kSlotCount; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        kept.texts[i] = m_slots.At(n).text;
        kept.locked[i] = m_slots.At(n).locked;
    }
    kept.current = m_slots.CurrentSlot();
    // A failed save is tried again at the next change and at the end.
    if (m_services.keptSlots.Save(kept)) m_keptFileSound = true;
}

// The options page's box, once its setting is written: ticked, the slots as they are now are
// kept from here on; cleared, what was kept is forgotten.
void CMainDlg::OnKeepSlotsOption(bool keep) {
    if (keep == m_keepSlots) return;
    m_keepSlots = keep;
    if (keep) {
        SaveKeptSlots();
    } else {
        m_services.keptSlots.Forget();
    }
}
