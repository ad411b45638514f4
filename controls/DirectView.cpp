#include "controls/DirectView.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "platform/DirectPainter.h"

CDirectView::CDirectView(QWidget& widget) : m_widget(widget) {}

bool CDirectView::Put(const QImage& picture) {
    if (!m_pPainter || !m_pPainter->Put(m_widget, picture)) return false;
    m_bBufferBehind = true;
    WatchExposes();
    return true;
}

void CDirectView::Repaint() {
    m_bBufferBehind = false;
    m_widget.update();
}

void CDirectView::SetPutElsewhere(bool on) {
    m_bPutElsewhere = on;
    if (on) WatchExposes();
}

void CDirectView::WatchExposes() {
    QWindow* window = m_widget.window()->windowHandle();
    if (window == m_watched) return;
    if (m_watched) m_watched->removeEventFilter(this);
    m_watched = window;
    if (window) window->installEventFilter(this);
}

bool CDirectView::eventFilter(QObject* watched, QEvent* event) {
    // Qt answers an expose by showing what its buffer holds; marked for repainting first, the
    // widget's part holds what the screen shows by then.
    if (watched == m_watched && event->type() == QEvent::Expose &&
        (m_bBufferBehind || m_bPutElsewhere))
        Repaint();
    return QObject::eventFilter(watched, event);
}
