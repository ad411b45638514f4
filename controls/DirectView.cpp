#include "controls/DirectView.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "platform/DirectPainter.h"

CDirectView::CDirectView(QWidget& widget) : m_widget(widget) {}

bool CDirectView::Put(const QImage& picture) {
    if (!m_painter || !m_painter->Put(m_widget, picture)) return false;
    m_bufferBehind = true;
    WatchExposes();
    return true;
}

void CDirectView::Repaint() {
    m_bufferBehind = false;
    m_widget.update();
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
    if (watched == m_watched && event->type() == QEvent::Expose && m_bufferBehind) Repaint();
    return QObject::eventFilter(watched, event);
}
