// A flat button with a latched state: each left release over it, each press of the space bar
// while it has the focus and a screen reader's press flip the state and report the button's id
// (ToggleClicked). It never emits clicked().
#pragma once

#include <QImage>
#include <array>
#include <mutex>

#include "controls/CaptionGlyphs.h"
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
    // Live captions offered from another thread (the picker's, while it picks), with the
    // button's face and place as they are on the GUI thread when each caption comes; each
    // repaint meanwhile is followed by a put of the last caption's face.
    void BeginOfferedCaptions();
    void EndOfferedCaptions();
    // From any thread, between the two: shows caption as ShowLiveCaption would, where its face
    // can be put together from glyphs and put straight onto the screen. Not sent before the
    // painter's Flush. False where it can't be; then ShowOfferedCaption, on the GUI thread,
    // draws it.
    bool OfferLiveCaption(const QString& caption);
    void ShowOfferedCaption();
    // The live caption, or text(); called as the face is painted, with the lock held.
    QString Caption() const override { return m_live.isNull() ? text() : m_live; }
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
    struct CachedFace {
        QString caption;
        QImage face;
    };

    void PaintFace(QPainter& p);
    QColor FaceFill() const;
    CCaptionGlyphs::Face GlyphFace(const FaceState& state);
    FaceState CurrentFaceState() const;
    // The cached faces and glyphs follow the face the button shows now.
    void FollowFaceState();
    void ForgetFaces(const FaceState& state);
    CachedFace* FindCachedFace(const QString& caption);
    // The oldest face makes way; its image is sized for m_cachedState.
    CachedFace& TakeCacheSlot(const QString& caption);
    const QImage& LiveFace(const QString& caption);
    // The face of caption from the cache or composed from glyphs; none where Qt must draw it.
    const QImage* ComposedFace(const QString& caption);
    bool PutOfferedFace();

    int m_latched = 0;
    bool m_pushLikeCheckBox = false;
    bool m_spaceDown = false;  // a press of the space bar that its release completes
    // Guards what an offered caption uses on the other thread: the live caption, the cached
    // faces with their state and glyphs, and the spot.
    mutable std::mutex m_liveLock;
    QString m_live;
    bool m_offered = false;
    IDirectPainter::Spot m_liveSpot;
    CDirectView m_direct{*this};
    // The faces last put onto the screen, for the state in m_cachedState. Laying a caption out
    // costs several times what putting its face does, and a pointer passing over flat colours
    // meets the same few captions again and again.
    std::array<CachedFace, 16> m_cachedFaces;
    std::size_t m_nextCachedFace = 0;
    FaceState m_cachedState;
    // New captions are put together from glyphs, for the state in m_cachedState as well.
    CCaptionGlyphs m_glyphs;
    bool m_lastFaceComposed = false;
    QColor m_hotBackColor{221, 221, 221};
};
