#include "dialogkit/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace {
CMessageBoxSeam* g_seam = nullptr;
}

CMessageBoxSeam::CMessageBoxSeam(int answer) : m_answer(answer), m_previous(g_seam) {
    g_seam = this;
}

CMessageBoxSeam::~CMessageBoxSeam() {
    g_seam = m_previous;
}

int AfxMessageBox(const QString& text, unsigned type) {
    if (g_seam) {
        g_seam->m_shown.push_back({text, type});
        return g_seam->m_answer;
    }
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QApplication::applicationName());
    box.setText(text);
    box.setTextFormat(Qt::PlainText);  // error texts may carry a target's characters
    // The text can be selected and copied, to be quoted in a report.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.setIcon((type & 0xF0) == MB_ICONEXCLAMATION ? QMessageBox::Warning : QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    return IDOK_ANSWER;
}
