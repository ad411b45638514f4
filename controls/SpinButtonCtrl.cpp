/*
 * Steps a number by one from two arrow buttons or from the Up and Down keys of a field, which an
 * event filter watches. Both routes end in Step, which takes the position from the field's text,
 * moves it, keeps it in range and writes it back, so what the user typed wins over the stored
 * position. Without a buddy the arrows move the stored position alone.
 */
#include "controls/SpinButtonCtrl.h"

#include <QKeyEvent>
#include <QToolButton>
#include <algorithm>
#include <climits>

#include "controls/HexEdit.h"

CSpinButtonCtrl::CSpinButtonCtrl(QWidget* parent)
    : QWidget(parent), m_btnUp(new QToolButton(this)), m_btnDown(new QToolButton(this)) {
    const std::pair<QToolButton*, Qt::ArrowType> arrows[] = {{m_btnUp, Qt::UpArrow},
                                                             {m_btnDown, Qt::DownArrow}};
    for (auto [b, arrow] : arrows) {
        b->setArrowType(arrow);
        b->setAutoRepeat(true);  // held down, it keeps stepping
        // The field keeps the keyboard focus while its arrows are clicked.
        b->setFocusPolicy(Qt::NoFocus);
    }
    m_btnUp->setObjectName(QStringLiteral("up"));
    m_btnDown->setObjectName(QStringLiteral("down"));
    connect(m_btnUp, &QToolButton::clicked, this, [this] { Step(+1); });
    connect(m_btnDown, &QToolButton::clicked, this, [this] { Step(-1); });
}

// The bounds stay in the order given, as Step reads its direction from it; the field's text is not
// rewritten here.
void CSpinButtonCtrl::SetRange(int lower, int upper) {
    m_lower = lower;
    m_upper = upper;
    m_pos = Clamp(m_pos);
}

void CSpinButtonCtrl::SetBuddy(CHexEdit* buddy) {
    if (m_buddy) {
        m_buddy->removeEventFilter(this);
        m_buddy->SetSpin(nullptr);
    }
    m_buddy = buddy;
    m_buddyObject = buddy;
    if (m_buddy) {
        m_buddy->installEventFilter(this);
        m_buddy->SetSpin(this);
        setFocusPolicy(Qt::NoFocus);
    }
}

void CSpinButtonCtrl::SetArrowNames(const QString& up, const QString& down) {
    m_btnUp->setAccessibleName(up);
    m_btnDown->setAccessibleName(down);
}

QSize CSpinButtonCtrl::sizeHint() const {
    return {16, 22};
}

int CSpinButtonCtrl::Clamp(int value) const {
    // std::clamp needs its low end first, so a range of 10 to 0 is clamped as 0 to 10.
    return std::clamp(value, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
}

void CSpinButtonCtrl::Step(int delta) {
    if (m_buddy) {
        // The field's leading digits are the position, if it has any; a field the user has
        // typed out of range counts as its nearest end.
        const QString text = m_buddy->text();
        qsizetype n = 0;
        while (n < text.size() && text[n] >= u'0' && text[n] <= u'9') ++n;
        if (n > 0) {
            bool ok = false;
            // Twelve digits always fit a long long, and the clamp to int comes before the cast. In
            // 0 to 100, "500" counts as 100, so Down gives 99.
            const long long v = QStringView(text).left(std::min<qsizetype>(n, 12)).toLongLong(&ok);
            if (ok) m_pos = Clamp(static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)));
        }
    }
    // With a range of 10 to 0, Up takes 4 to 3.
    m_pos = Clamp(m_pos + (m_upper >= m_lower ? delta : -delta));
    if (m_buddy) m_buddy->SetText(QString::number(m_pos));
}

bool CSpinButtonCtrl::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_buddyObject.data() && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
            Step(k->key() == Qt::Key_Up ? +1 : -1);
            // The key ends here, so the field does not act on it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void CSpinButtonCtrl::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // An odd height gives the lower arrow the spare pixel: 23 splits into 11 and 12.
    const int upper = height() / 2;
    m_btnUp->setGeometry(0, 0, width(), upper);
    m_btnDown->setGeometry(0, upper, width(), height() - upper);
}
