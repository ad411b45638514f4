/*
 * Draws a button as the picture of its drawing state with the caption over it. SetDrawState sets
 * that state from outside, while pointer and focus events go through UpdateHover, which moves it
 * only between normal and hover. A left release that clicks selects the button before the base
 * class handles it. Once selected, the button stays so until SetDrawState is called with another
 * state.
 */
#include "controls/StateBitmapButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>

#include "dialogkit/AccessibleFactory.h"
#include "res/Pictures.h"

// Qt would see a push button with no state: the selected lamp is the button's state here.
class CStateBitmapButton::Accessible : public QAccessibleWidget {
public:
    explicit Accessible(CStateBitmapButton* button)
        : QAccessibleWidget(button, QAccessible::RadioButton), m_button(button) {}

    QString text(QAccessible::Text t) const override {
        return AccessibleTextOr(*this, t, m_button->text());
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        // Taken from the drawing state, as Qt's own checked flag is not used here; SetDrawState
        // announces the changes.
        s.checked = m_button->m_state == STATE_SELECTED;
        return s;
    }
    QStringList actionNames() const override {
        QStringList names;
        if (m_button->isEnabled()) names << pressAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        // A click, later, as Qt's own buttons click: the screen reader's call is answered first.
        if (m_button->isEnabled())
            QMetaObject::invokeMethod(m_button, &QAbstractButton::click, Qt::QueuedConnection);
    }

private:
    CStateBitmapButton* m_button;
};

CStateBitmapButton::CStateBitmapButton(QWidget* parent) : QAbstractButton(parent) {
    InstallAccessibleFactory<CStateBitmapButton, Accessible>();
}

bool CStateBitmapButton::LoadStateBitmaps(int idNormal, int idSelected, int idHover,
                                          int idDisabled) {
    // All four are emptied first, so a load that fails leaves no picture from an earlier call. A
    // zero idNormal is not skipped as the other ids are.
    m_bmpNormal = m_bmpSelected = m_bmpHover = m_bmpDisabled = QPixmap();
    m_bmpNormal = res::LoadBitmapPicture(idNormal);
    if (m_bmpNormal.isNull()) return false;
    const std::pair<int, QPixmap*> others[] = {
        {idSelected, &m_bmpSelected}, {idHover, &m_bmpHover}, {idDisabled, &m_bmpDisabled}};
    for (auto [id, member] : others) {
        if (id == 0) continue;
        *member = res::LoadBitmapPicture(id);
        if (member->isNull()) return false;
    }
    return true;
}

// Shows just the state asked for: normal set while the pointer is over the button stays normal
// until the next pointer or focus event, as UpdateHover is not run here.
void CStateBitmapButton::SetDrawState(int state) {
    const bool wasSelected = m_state == STATE_SELECTED;
    switch (state) {
        case STATE_SELECTED:
        case STATE_HOVER:
            m_state = state;
            setEnabled(true);
            break;
        case STATE_DISABLED:
            // Set before setEnabled, because disabling a focused button can send it a focus-out,
            // and UpdateHover must already find the disabled state to leave it alone.
            m_state = state;
            setEnabled(false);
            break;
        default:
            m_state = STATE_NORMAL;
            setEnabled(true);
            break;
    }
    update();
    // Only a move into or out of selected is announced: normal to selected is, normal to hover is
    // not.
    if (wasSelected == (m_state == STATE_SELECTED)) return;
    QAccessible::State changed;
    // This marks which flag changed, not its new value; that is read from state(), so m_state has
    // to be set by now.
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void CStateBitmapButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // There is no fallback to the normal picture: a state whose bitmap is empty shows the caption
    // alone.
    const QPixmap& bmp = m_state == STATE_SELECTED   ? m_bmpSelected
                         : m_state == STATE_HOVER    ? m_bmpHover
                         : m_state == STATE_DISABLED ? m_bmpDisabled
                                                     : m_bmpNormal;
    if (!bmp.isNull()) p.drawPixmap(0, 0, bmp);
    const QString caption = text();
    if (caption.isEmpty()) return;
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine;
    // Colours come from the Active group by name, so neither an inactive window nor a disabled
    // button changes them.
    QColor colour = palette().color(QPalette::Active, QPalette::WindowText);
    if (m_state == STATE_DISABLED) {
        // A light copy one pixel right and down, with the dark text over it, makes the disabled
        // caption look engraved.
        p.setPen(palette().color(QPalette::Active, QPalette::Light));
        p.drawText(rect().translated(1, 1), flags, caption);
        colour = palette().color(QPalette::Active, QPalette::Dark);
    }
    p.setPen(colour);
    p.drawText(rect(), flags, caption);
}

void CStateBitmapButton::enterEvent(QEnterEvent* e) {
    QAbstractButton::enterEvent(e);
    m_pointerOver = true;
    UpdateHover();
}

void CStateBitmapButton::leaveEvent(QEvent* e) {
    QAbstractButton::leaveEvent(e);
    m_pointerOver = false;
    UpdateHover();
}

void CStateBitmapButton::focusInEvent(QFocusEvent* e) {
    QAbstractButton::focusInEvent(e);
    // The reason is recorded before UpdateHover, which decides by it.
    m_keyboardFocus.FocusIn(e->reason(), hasFocus());
    UpdateHover();
}

void CStateBitmapButton::focusOutEvent(QFocusEvent* e) {
    QAbstractButton::focusOutEvent(e);
    m_keyboardFocus.FocusOut(e->reason());
    UpdateHover();
}

// Either cause is enough: when the pointer leaves a button reached by Tab, the hover picture stays
// until the focus goes too. Both causes are recorded even while the button is selected or
// disabled.
void CStateBitmapButton::UpdateHover() {
    if (m_state != STATE_NORMAL && m_state != STATE_HOVER) return;
    const int state =
        m_pointerOver || m_keyboardFocus.Shows(hasFocus()) ? STATE_HOVER : STATE_NORMAL;
    if (state == m_state) return;
    // Set directly, since SetDrawState would also enable the button.
    m_state = state;
    repaint();
}

void CStateBitmapButton::mouseReleaseEvent(QMouseEvent* e) {
    // Lit at once, before the click reaches the main window; but only by a release that clicks.
    // One that ends elsewhere would light this lamp while another slot stays current.
    if (e->button() == Qt::LeftButton && isDown() && hitButton(e->position().toPoint()))
        SetDrawState(STATE_SELECTED);
    // The base class comes last: it clears isDown(), which the test above needs, and emits
    // clicked(), so a slot that sets another drawing state has the final word.
    QAbstractButton::mouseReleaseEvent(e);
}
