#include "controls/FrameClock.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QRegion>
#include <QWidget>
#include <QWindow>

CFrameClock::CFrameClock(QWidget* window, std::function<void()> refresh, int frameMs)
    : m_window(window), m_refresh(std::move(refresh)), m_frameMs(frameMs) {
    m_timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % of its interval late, and a frame's end is not a moment
    // to be late for.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { Refresh(false); });
    m_settle.setSingleShot(true);
    m_settle.setInterval(0);
    connect(&m_settle, &QTimer::timeout, this, &CFrameClock::Settle);
    m_window->installEventFilter(this);
}

CFrameClock::~CFrameClock() {
    m_window->removeEventFilter(this);
}

void CFrameClock::Request() {
    if (Pending()) return;
    const qint64 since = m_lastRefresh.isValid() ? m_lastRefresh.elapsed() : m_frameMs;
    if (since >= m_frameMs) {
        // Posted, not run here: the change's nested handlers are still under way, and the views
        // must show where they end.
        m_posted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_posted) Refresh(true);
            },
            Qt::QueuedConnection);
        return;
    }
    m_timer.start(static_cast<int>(m_frameMs - since));
}

void CFrameClock::Flush() {
    if (Pending()) Refresh(false);
}

void CFrameClock::Refresh(bool afterQuiet) {
    m_posted = false;
    m_timer.stop();
    m_lastRefresh.start();
    m_afterQuiet = afterQuiet;
    m_refresh();
    m_afterQuiet = false;
    if (m_paintHeld) {
        m_paintHeld = false;
        // Qt sends no further request while one it posted is unanswered: this one stands for it.
        QCoreApplication::postEvent(m_window, new QEvent(QEvent::UpdateRequest),
                                    Qt::LowEventPriority);
    }
}

bool CFrameClock::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::UpdateRequest) {
        if (m_timer.isActive()) {
            m_paintHeld = true;
            return true;
        }
        // Fires after this request's paint and flush, once the events queued behind it are done.
        m_settle.start();
    }
    return QObject::eventFilter(watched, event);
}

void CFrameClock::Settle() {
    // Only xcb's backing store waits so; the others may do more on a paint begun.
    if (QGuiApplication::platformName() != u"xcb" || !m_window->isVisible()) return;
    QWindow* handle = m_window->windowHandle();
    QBackingStore* store = m_window->backingStore();
    // A translucent window's backing store clears the region a paint begins on. Before the
    // window's first paint (a window manager may map it late) the store has no image yet, and
    // ending a paint on it would crash.
    if (!handle || !store || !handle->isExposed() || handle->format().hasAlpha() ||
        m_window->testAttribute(Qt::WA_TranslucentBackground) || store->size().isEmpty() ||
        !store->paintDevice())
        return;
    store->beginPaint(QRegion(QRect(QPoint(), store->size())));
    store->endPaint();
}
