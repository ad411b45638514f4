// A group box frame that paints the style's frame once per look and copies it afterwards.
//
// The frames lie under the slots' labels and buttons, which are not opaque, so every change of
// a slot repaints the frame beneath the changed control. Qt's Fusion style draws the frame by
// stretching a pixmap of it to the box's whole size, on a thread pool, however small the part
// to repaint: most of a clipboard change's painting went there. The box keeps what the style
// drew, over the window's background, and copies the part asked for. The look is the style's
// own: the copy is Qt's own painting of the box, over the fill of the palette's window brush
// that the window it lies on paints, into an image of the format the window's paints go into;
// it is made again whenever anything it depends on changes. So it is for a box that lies
// straight on such a window, as the dialogs' frames do.
#pragma once

#include <QGroupBox>
#include <QImage>
#include <QString>

class CFrameBox : public QGroupBox {
    Q_OBJECT
public:
    explicit CFrameBox(const QString& title, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // What the style's drawing depends on beyond the events that drop the copy.
    struct SLook {
        QString title;
        qint64 palette = 0;
        bool enabled = false;
        bool active = false;
        qreal dpr = 0;
        QImage::Format format = QImage::Format_Invalid;
        bool operator==(const SLook&) const = default;
    };
    SLook Look(QImage::Format format) const;
    QImage::Format TargetFormat();

    QImage m_frame;  // null until drawn, and whenever the look changes
    SLook m_look;
    bool m_drawing = false;
    bool m_copyPending = false;
};
