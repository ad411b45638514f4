#include "controls/StatusLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "dialogkit/AccessibleFactory.h"

// Screen readers skip a label's name changes and speak a status bar only when asked; a
// notification that shows itself is spoken at once. So the area is a notification, and each
// new text shows it again.
class CStatusLabel::Accessible : public QAccessibleWidget {
public:
    explicit Accessible(CStatusLabel* label)
        : QAccessibleWidget(label, QAccessible::Notification), m_label(label) {}

    QString text(QAccessible::Text t) const override {
        return AccessibleTextOr(*this, t, m_label->text());
    }

private:
    CStatusLabel* m_label;
};

CStatusLabel::CStatusLabel(QWidget* parent) : QLabel(parent) {
    InstallAccessibleFactory<CStatusLabel, Accessible>();
}

void CStatusLabel::SetStatus(const QString& text) {
    setText(text);
    if (!isVisible() || !QAccessible::isActive()) return;
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}
