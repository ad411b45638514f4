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
    if (caption.isNull() == m_live.isNull() && caption == m_live) return;
    m_live = caption;
    if (!caption.isNull() && m_direct.HasPainter() && isVisible() &&
        m_direct.Put(LiveFace(caption)))
        return;
    m_direct.Repaint();
}

const CCaptionFaces& CFlatToggleButton::CaptionFaces() {
    FollowFaceState();
    PrepareGlyphs();
    return m_faces;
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

void CFlatToggleButton::FollowFaceState() {
    const FaceState state = CurrentFaceState();
    if (state != m_cachedState) ForgetFaces(state);
}

void CFlatToggleButton::ForgetFaces(const FaceState& state) {
    m_faces.Reset(state.device, state.ratio);
    m_cachedState = state;
}

// The glyphs are drawn at the first caption of a state, never before one is needed.
void CFlatToggleButton::PrepareGlyphs() {
    if (!m_faces.IsPrepared()) m_faces.Prepare(GlyphFace(m_cachedState));
}

const QImage& CFlatToggleButton::LiveFace(const QString& caption) {
    FollowFaceState();
    if (const QImage* kept = m_faces.Find(caption)) return *kept;
    PrepareGlyphs();
    QImage& face = m_faces.Take(caption);
    m_lastFaceComposed = m_faces.Compose(caption, face);
    if (!m_lastFaceComposed) {
        QPainter p(&face);
        PaintFace(p);
    }
    return face;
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
        e->type() == QEvent::StyleChange)
        ForgetFaces(FaceState{});
    CFlatButtonBase::changeEvent(e);
}

void CFlatToggleButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PaintFace(p);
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
