#include "controls/DirectView.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "platform/DirectPainter.h"

void FollowWindowOf(const QWidget& widget, QPointer<QWindow>& watched, QObject& filter) {
    QWindow* window = widget.window()->windowHandle();
    if (window == watched) return;
    if (watched) watched->removeEventFilter(&filter);
    watched = window;
    if (window) window->installEventFilter(&filter);
}

CDirectView::CDirectView(QWidget& widget) : m_widget(widget) {}

bool CDirectView::Put(const QImage& picture) {
    if (!m_painter || !m_painter->Put(m_widget, picture)) return false;
    m_bufferBehind = true;
    FollowWindowOf(m_widget, m_watched, *this);
    return true;
}

void CDirectView::Repaint() {
    m_bufferBehind = false;
    m_widget.update();
}

bool CDirectView::eventFilter(QObject* watched, QEvent* event) {
    // Qt answers an expose by showing what its buffer holds; marked for repainting first, the
    // widget's part holds what the screen shows by then.
    if (watched == m_watched && event->type() == QEvent::Expose && m_bufferBehind) Repaint();
    return QObject::eventFilter(watched, event);
}
