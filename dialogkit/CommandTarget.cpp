/*
 * Turns command ids into queued calls, run in posting order.
 */
#include "dialogkit/CommandTarget.h"

void CCommandTarget::PostCommand(int id) {
    // Queued even on the same thread, so OnCommand never runs inside this call.
    QMetaObject::invokeMethod(
        &m_queue, [this, id] { OnCommand(id); }, Qt::QueuedConnection);
}
