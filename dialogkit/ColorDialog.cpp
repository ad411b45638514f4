/*
 * Answers a colour request from the newest living seam or else from a Qt dialog; seams form a
 * stack linked through m_previous.
 */
#include "dialogkit/ColorDialog.h"

#include <QColorDialog>

namespace {
CColorDialogSeam* g_seam = nullptr;
}

CColorDialogSeam::CColorDialogSeam(std::optional<QColor> answer)
    : m_answer(answer), m_previous(g_seam) {
    g_seam = this;
}

CColorDialogSeam::~CColorDialogSeam() {
    // Seams must end in the reverse order of their making, as nested locals do.
    g_seam = m_previous;
}

std::optional<QColor> ChooseColor(const QColor& initial,
                                  const std::function<void(QWidget&)>& prepare) {
    if (g_seam) {
        // prepare is not called on this path.
        g_seam->m_shown.push_back(initial);
        return g_seam->m_answer;
    }
    QColorDialog dlg(initial);
    // The desktop's own dialog would be another process's window, out of reach of prepare.
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    dlg.setWindowModality(Qt::ApplicationModal);
    if (prepare) prepare(dlg);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.selectedColor();
}
