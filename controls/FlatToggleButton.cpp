#include "controls/FlatToggleButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "dialogkit/AccessibleFactory.h"
#include "dialogkit/DialogTemplate.h"

// What a screen reader sees: Qt would take the button for a plain push button, whose press
// clicks, and a click flips nothing here. It is a check box, the one role of Qt's whose checked
// state screen readers say: a push button's checked and pressed states go unspoken, and Qt's
// bridge has no toggle button.
class CFlatToggleButton::Accessible : public QAccessibleWidget {
public:
    explicit Accessible(CFlatToggleButton* button) : QAccessibleWidget(button), m_button(button) {}

    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    QString text(QAccessible::Text t) const override {
        return AccessibleTextOr(*this, t, m_button->text());
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = m_button->m_latched != 0;
        s.pressed = s.checked && !m_button->m_pushLikeCheckBox;
        return s;
    }
    QStringList actionNames() const override {
        QStringList names;
        if (m_button->isEnabled()) names << pressAction() << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name != pressAction() && name != toggleAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        if (!m_button->isEnabled()) return;
        // Later, as Qt's buttons click later: the screen reader's call is answered first, and
        // what the flip starts (a grab of the screen's input) runs outside it.
        QMetaObject::invokeMethod(m_button, &CFlatToggleButton::Flip, Qt::QueuedConnection);
    }

private:
    CFlatToggleButton* m_button;
};

CFlatToggleButton::CFlatToggleButton(QWidget* parent) : CFlatButtonBase(parent) {
    InstallAccessibleFactory<CFlatToggleButton, Accessible>();
    // The face covers the whole button: nothing behind it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CFlatToggleButton::SetLatched(int state) {
    const bool changed = (state != 0) != (m_latched != 0);
    m_latched = state;
    update();
    if (!changed) return;
    QAccessible::State states;
    states.checked = true;
    states.pressed = !m_pushLikeCheckBox;
    QAccessibleStateChangeEvent event(this, states);
    QAccessible::updateAccessibility(&event);
}

void CFlatToggleButton::Flip() {
    SetLatched(m_latched == 0 ? 1 : 0);
    Q_EMIT ToggleClicked(GetDlgCtrlID(this));
}

void CFlatToggleButton::ShowLiveCaption(const QString& caption) {
    const std::lock_guard lock(m_liveLock);
    if (caption.isNull() == m_live.isNull() && caption == m_live) return;
    m_live = caption;
    if (!caption.isNull() && m_direct.HasPainter() && isVisible() &&
        m_direct.Put(LiveFace(caption)))
        return;
    m_direct.Repaint();
}

void CFlatToggleButton::BeginOfferedCaptions() {
    const std::lock_guard lock(m_liveLock);
    m_offered = true;
    FollowFaceState();
    m_direct.SetPutElsewhere([this] {
        const std::lock_guard again(m_liveLock);
        if (PutOfferedFace()) m_direct.Painter()->Flush();
    });
}

void CFlatToggleButton::EndOfferedCaptions() {
    const std::lock_guard lock(m_liveLock);
    m_offered = false;
    m_liveSpot = {};
    m_direct.SetPutElsewhere(nullptr);
}

bool CFlatToggleButton::OfferLiveCaption(const QString& caption) {
    const std::lock_guard lock(m_liveLock);
    if (!m_offered) return false;
    m_live = caption;
    return PutOfferedFace();
}

void CFlatToggleButton::ShowOfferedCaption() {
    const std::lock_guard lock(m_liveLock);
    if (!m_offered || m_live.isNull()) return;
    FollowFaceState();
    if (isVisible() && m_direct.Put(LiveFace(m_live))) return;
    m_direct.Repaint();
}

// With the lock held.
bool CFlatToggleButton::PutOfferedFace() {
    IDirectPainter* painter = m_direct.Painter();
    if (!painter || !m_liveSpot.window || m_live.isNull()) return false;
    const QImage* face = ComposedFace(m_live);
    return face && painter->PutAt(m_liveSpot, *face);
}

CFlatToggleButton::FaceState CFlatToggleButton::CurrentFaceState() const {
    const qreal ratio = devicePixelRatioF();
    return {(QSizeF(size()) * ratio).toSize(),
            ratio,
            m_latched != 0,
            m_bHover,
            isEnabled(),
            IconsKey()};
}

// On the GUI thread, with the lock held.
void CFlatToggleButton::FollowFaceState() {
    const FaceState state = CurrentFaceState();
    if (state != m_cachedState) ForgetFaces(state);
    if (!m_offered) return;
    // Offered captions are composed only: the glyphs are drawn now, on this thread.
    if (!m_glyphs.IsPrepared()) m_glyphs.Prepare(GlyphFace(state));
    IDirectPainter* painter = m_direct.Painter();
    m_liveSpot = painter ? painter->SpotOf(*this) : IDirectPainter::Spot{};
}

void CFlatToggleButton::ForgetFaces(const FaceState& state) {
    for (CachedFace& cached : m_cachedFaces) cached.caption = QString();
    m_glyphs.Reset();
    m_cachedState = state;
}

CFlatToggleButton::CachedFace* CFlatToggleButton::FindCachedFace(const QString& caption) {
    for (CachedFace& cached : m_cachedFaces) {
        if (!cached.caption.isNull() && cached.caption == caption) return &cached;
    }
    return nullptr;
}

CFlatToggleButton::CachedFace& CFlatToggleButton::TakeCacheSlot(const QString& caption) {
    CachedFace& slot = m_cachedFaces[m_nextCachedFace];
    m_nextCachedFace = (m_nextCachedFace + 1) % m_cachedFaces.size();
    if (slot.face.size() != m_cachedState.device)
        slot.face = QImage(m_cachedState.device, QImage::Format_RGB32);
    slot.face.setDevicePixelRatio(m_cachedState.ratio);
    slot.caption = caption;
    return slot;
}

const QImage& CFlatToggleButton::LiveFace(const QString& caption) {
    FollowFaceState();
    if (const CachedFace* cached = FindCachedFace(caption)) return cached->face;
    // The glyphs are drawn at the first caption of a state, never before one is needed.
    if (!m_glyphs.IsPrepared()) m_glyphs.Prepare(GlyphFace(m_cachedState));
    CachedFace& slot = TakeCacheSlot(caption);
    m_lastFaceComposed = m_glyphs.Compose(caption, slot.face);
    if (!m_lastFaceComposed) {
        QPainter p(&slot.face);
        PaintFace(p);
    }
    return slot.face;
}

const QImage* CFlatToggleButton::ComposedFace(const QString& caption) {
    if (const CachedFace* cached = FindCachedFace(caption)) return &cached->face;
    if (!m_glyphs.Composes()) return nullptr;
    CachedFace& slot = TakeCacheSlot(caption);
    m_lastFaceComposed = m_glyphs.Compose(caption, slot.face);
    if (m_lastFaceComposed) return &slot.face;
    slot.caption = QString();
    return nullptr;
}

CCaptionGlyphs::Face CFlatToggleButton::GlyphFace(const FaceState& state) {
    CCaptionGlyphs::Face face;
    face.blank = QImage(state.device, QImage::Format_RGB32);
    face.blank.setDevicePixelRatio(state.ratio);
    const bool latched = m_latched != 0;
    const bool hot = m_bHover || latched;
    face.fill = FaceFill();
    {
        QPainter p(&face.blank);
        const flat::CaptionPlace place = PaintFlatWithoutText(p, face.fill, latched, hot);
        face.rect = place.rect;
        face.clear = place.clear;
    }
    face.flags = flat::kCaptionFlags;
    face.font = font();
    face.pen = TextColor(hot);
    face.plainText = isEnabled();
    return face;
}

void CFlatToggleButton::changeEvent(QEvent* e) {
    // A new font, colour scheme or style changes every face: none that was put is kept.
    if (e->type() == QEvent::FontChange || e->type() == QEvent::PaletteChange ||
        e->type() == QEvent::StyleChange) {
        const std::lock_guard lock(m_liveLock);
        ForgetFaces(FaceState{});
    }
    CFlatButtonBase::changeEvent(e);
}

void CFlatToggleButton::paintEvent(QPaintEvent*) {
    const std::lock_guard lock(m_liveLock);
    QPainter p(this);
    PaintFace(p);
    // The captions offered from here on take the face painted now; the last one is put again
    // once Qt has sent it (see BeginOfferedCaptions).
    if (m_offered) FollowFaceState();
}

void CFlatToggleButton::PaintFace(QPainter& p) {
    // Only the latched state is drawn as pressed; the platform's own pressed state plays no part.
    const bool latched = m_latched != 0;
    PaintFlat(p, FaceFill(), latched, m_bHover || latched);
}

QColor CFlatToggleButton::FaceFill() const {
    // The lighter face shows only while the pointer is over a latched button.
    return (m_bHover && m_latched != 0) ? m_hotBackColor : m_faceColor;
}

void CFlatToggleButton::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QAbstractButton::mouseReleaseEvent(e);
        return;
    }
    // The release is ours alone: the base class would emit clicked(), so only its pressed look
    // is undone here.
    setDown(false);
    e->accept();
    if (!rect().contains(e->position().toPoint())) return;
    Flip();
}

// The space bar flips the state when it comes up, as it clicks any other button; the base class
// would click() instead. The face shows no pressed look for it, as for a press of the mouse.
void CFlatToggleButton::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space) {
        if (!e->isAutoRepeat()) m_spaceDown = true;
        e->accept();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void CFlatToggleButton::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space) {
        e->accept();
        // A held space bar repeats its press and release; only the last release counts.
        if (e->isAutoRepeat() || !m_spaceDown) return;
        m_spaceDown = false;
        Flip();
        return;
    }
    QAbstractButton::keyReleaseEvent(e);
}

// A press whose release goes to another control completes nothing here.
void CFlatToggleButton::focusOutEvent(QFocusEvent* e) {
    m_spaceDown = false;
    CFlatButtonBase::focusOutEvent(e);
}
