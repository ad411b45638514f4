// A flat button with a latched state: each left release over it, each press of the space bar
// while it has the focus and a screen reader's press flip the state and report the button's id
// (ToggleClicked). It never emits clicked().
#pragma once

#include <QImage>

#include "controls/CaptionFaces.h"
#include "controls/DirectView.h"
#include "controls/FlatButtonBase.h"
#include "platform/DirectPainter.h"

class IDirectPainter;

class CFlatToggleButton : public CFlatButtonBase {
    Q_OBJECT
public:
    explicit CFlatToggleButton(QWidget* parent = nullptr);

    int IsLatched() const { return m_latched; }
    void SetLatched(int state);  // repaints, sends nothing

Q_SIGNALS:
    // Each flip by the user, once the state has flipped, with the button's control id.
    void ToggleClicked(int id);

public:
    // A screen reader sees a check box, checked while latched; unless it is a push-like check
    // box, one that is also pressed while latched.
    void SetPushLikeCheckBox(bool on) { m_pushLikeCheckBox = on; }

    // A caption shown in place of text() that may change at every pointer move (the colour under
    // the pointer while picking); a null text shows text() again. Where a direct painter can
    // put the new face straight onto the screen it goes there: setText would cost a repaint and
    // a flush of the whole window, a layout request and a shortcut update each time.
    void SetDirectPainter(IDirectPainter* painter) { m_direct.SetPainter(painter); }
    void ShowLiveCaption(const QString& caption);
    // The caption the next paint shows, for a caller that puts its face onto the screen by other
    // means; nothing is put or repainted.
    void SetLiveCaption(const QString& caption) { m_live = caption; }
    // The live caption, or text().
    QString Caption() const override { return m_live.isNull() ? text() : m_live; }
    // The kept faces of the face the button shows now, with their glyphs drawn.
    const CCaptionFaces& CaptionFaces();
    // Whether the last live caption that was not in the cache was put together from cached
    // glyphs rather than laid out by Qt.
    bool LastLiveFaceComposed() const { return m_lastFaceComposed; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    class Accessible;

    // The user's flip: the new state, then the report.
    void Flip();

    // Everything but the caption that a face put onto the screen depends on.
    struct FaceState {
        QSize device;
        qreal ratio = 1;
        bool latched = false;
        bool hover = false;
        bool enabled = true;
        qint64 icons = 0;
        bool operator==(const FaceState&) const = default;
    };

    void PaintFace(QPainter& p);
    QColor FaceFill() const;
    CCaptionGlyphs::Face GlyphFace(const FaceState& state);
    FaceState CurrentFaceState() const;
    // The kept faces and glyphs follow the face the button shows now.
    void FollowFaceState();
    void ForgetFaces(const FaceState& state);
    void PrepareGlyphs();
    const QImage& LiveFace(const QString& caption);

    int m_latched = 0;
    bool m_pushLikeCheckBox = false;
    bool m_spaceDown = false;  // a press of the space bar that its release completes
    QString m_live;
    CDirectView m_direct{*this};
    // The faces of the captions last put onto the screen, for the state in m_cachedState.
    CCaptionFaces m_faces;
    FaceState m_cachedState;
    bool m_lastFaceComposed = false;
    QColor m_hotBackColor{221, 221, 221};
};
