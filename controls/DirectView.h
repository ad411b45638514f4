// A widget's pictures put straight onto its part of the screen (see platform/DirectPainter.h),
// with what that takes: Qt's window buffer then holds an older picture of the widget, which Qt
// would show again after an expose, so the widget is marked for repainting first.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>

class IDirectPainter;
class QWidget;
class QWindow;

// Keeps filter installed on the window that widget is in now: on a window change it leaves the
// old one (held in watched) and goes on the new one. Pictures put straight onto the screen are
// lost to that window's exposes, which the filter then answers.
void FollowWindowOf(const QWidget& widget, QPointer<QWindow>& watched, QObject& filter);

class CDirectView : public QObject {
public:
    // The widget must outlive this; a member of it does.
    explicit CDirectView(QWidget& widget);

    // Used, not owned; none: every change is a repaint.
    void SetPainter(IDirectPainter* painter) { m_painter = painter; }
    bool HasPainter() const { return m_painter != nullptr; }

    // True when picture is on the screen; false when it can't go there, and the caller repaints.
    bool Put(const QImage& picture);
    // Asks Qt to repaint the widget from its state, which brings the buffer up to date.
    void Repaint();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_widget;
    IDirectPainter* m_painter = nullptr;
    bool m_bufferBehind = false;
    QPointer<QWindow> m_watched;  // the window whose exposes bring the buffer up to date
};
