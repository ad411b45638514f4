#include "controls/HyperLink.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include "dialogkit/AccessibleFactory.h"
#include "dialogkit/MessageBox.h"
#include "platform/Launcher.h"
#include "res/Resource.h"
#include "res/Strings.h"

namespace {
// Set once and kept for the program's life, as every link shares it.
std::optional<QCursor> g_linkCursor;
}  // namespace

const QColor CHyperLink::kLinkColor = QColor(0, 0, 255);
const QColor CHyperLink::kActiveColor = QColor(0, 128, 128);
const QColor CHyperLink::kFollowedColor = QColor(128, 0, 128);

// Qt would see a static text, with no action.
class CHyperLink::Accessible : public QAccessibleWidget {
public:
    explicit Accessible(CHyperLink* link)
        : QAccessibleWidget(link, QAccessible::Link), m_link(link) {}

    QString text(QAccessible::Text t) const override {
        return AccessibleTextOr(*this, t, m_link->text());
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.traversed = m_link->m_bFollowed;
        return s;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        // Later: the screen reader's call is answered first, and a message box about a target
        // that cannot be opened is no nested loop inside it.
        QMetaObject::invokeMethod(m_link, &CHyperLink::OpenLinkTarget, Qt::QueuedConnection);
    }

private:
    CHyperLink* m_link;
};

CHyperLink::CHyperLink(QWidget* parent) : QLabel(parent) {
    InstallAccessibleFactory<CHyperLink, Accessible>();
    setTextFormat(Qt::PlainText);
    // Top left, as a plain static text draws; a centred alignment centres the fitted control.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Only a click gives a link the focus, as a static text takes none from Tab, unless its
    // dialog makes it a tab stop.
    setFocusPolicy(Qt::ClickFocus);
}

void CHyperLink::PreSubclassWindow() {
    if (m_strTarget.isEmpty()) m_strTarget = text();
    if (text().isEmpty()) setText(m_strTarget);
    m_fontLink = font();
    m_fontLink.setUnderline(true);
    setFont(m_fontLink);
    m_subclassed = true;
    FitToText();
    LoadFallbackCursor();
    setToolTip(m_strTarget);
    Repaint();
}

void CHyperLink::SetLinkTarget(const QString& target) {
    m_strTarget = target;
    if (!m_subclassed) return;
    FitToText();
    setToolTip(m_strTarget);
}

void CHyperLink::SetSharedCursor(std::optional<QCursor> cursor) {
    if (!cursor) {
        LoadFallbackCursor();
        return;
    }
    g_linkCursor = std::move(cursor);
}

void CHyperLink::LoadFallbackCursor() {
    if (!g_linkCursor) g_linkCursor = QCursor(Qt::PointingHandCursor);
}

void CHyperLink::OpenLinkTarget() {
    if (!m_launcher) {
        ShowLaunchError(kLaunchNoAssociation);
        return;
    }
    QPointer<CHyperLink> self(this);
    m_launcher->LaunchTarget(m_strTarget, [self](int outcome) {
        if (self) {
            self->OnLaunched(outcome);
        } else if (outcome <= kLaunchErrorMax) {
            // The link's window closed while the desktop was busy; the user still learns why
            // nothing opened.
            ShowLaunchError(outcome);
        }
    });
}

void CHyperLink::OnLaunched(int outcome) {
    if (outcome <= kLaunchErrorMax) {
        ShowLaunchError(outcome);
        return;
    }
    const bool first = !m_bFollowed;
    m_bFollowed = true;
    Repaint();
    if (!first) return;
    QAccessible::State changed;
    changed.traversed = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void CHyperLink::ShowLaunchError(int code) {
    QApplication::beep();
    AfxMessageBox(LaunchErrorText(code), MB_ICONEXCLAMATION | MB_OK);
}

QString CHyperLink::LaunchErrorText(int code) {
    return res::LoadString(IDS_LINK_ERROR_PREFIX) + DescribeLaunchError(code);
}

QColor CHyperLink::TextColor() const {
    if (m_bActive) return kActiveColor;
    return m_bFollowed ? kFollowedColor : kLinkColor;
}

void CHyperLink::Repaint() {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, TextColor());
    setPalette(p);
    update();
}

void CHyperLink::FitToText() {
    const QRect r = geometry();
    const QSize frame = size() - contentsRect().size();
    const QSize t = QFontMetrics(m_fontLink).size(Qt::TextSingleLine, text());
    const Qt::Alignment a = alignment();
    int top = r.top();
    int left = r.left();
    // Integer halves, as the text is centred in the rectangle the control had.
    if (a & Qt::AlignVCenter) top += (r.height() - t.height()) / 2;
    if (a & Qt::AlignHCenter) {
        left += (r.width() - t.width()) / 2;
    } else if (a & Qt::AlignRight) {
        left = r.left() + r.width() - t.width();
    }
    setGeometry(left, top, t.width() + frame.width(), t.height() + frame.height());
}

void CHyperLink::enterEvent(QEnterEvent* e) {
    if (g_linkCursor) {
        setCursor(*g_linkCursor);
    } else {
        unsetCursor();
    }
    QLabel::enterEvent(e);
}

void CHyperLink::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    m_bActive = true;
    Repaint();
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* e) {
    // Where the button comes up does not matter: a press on the link is the user's choice.
    if (e->button() == Qt::LeftButton && m_bActive) OpenLinkTarget();
}

void CHyperLink::mouseDoubleClickEvent(QMouseEvent* e) {
    // The second press of a double click is one more press.
    mousePressEvent(e);
}

void CHyperLink::focusInEvent(QFocusEvent* e) {
    m_bActive = true;
    Repaint();
    QLabel::focusInEvent(e);
}

void CHyperLink::focusOutEvent(QFocusEvent* e) {
    m_bActive = false;
    Repaint();
    QLabel::focusOutEvent(e);
}

// Space and Enter open the link, as they do links everywhere; a held key opens it once. Every
// other key goes on to the dialog.
void CHyperLink::keyPressEvent(QKeyEvent* e) {
    const int key = e->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (!e->isAutoRepeat()) OpenLinkTarget();
        e->accept();
        return;
    }
    QLabel::keyPressEvent(e);
}
