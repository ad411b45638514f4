// Accessible interfaces of a control class's own. Qt asks every installed factory for each
// object it meets, by the object's class name, the first time anything needs the object's
// interface, and keeps what it is given: a class's factory must be installed before the first
// control of the class exists, which its constructor does.
#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLatin1String>
#include <QString>

// Installs, once for the program, the factory that gives each Control an Interface, which is
// made from the control.
template <class Control, class Interface>
void InstallAccessibleFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(
            [](const QString& key, QObject* object) -> QAccessibleInterface* {
                if (key != QLatin1String(Control::staticMetaObject.className())) return nullptr;
                return new Interface(static_cast<Control*>(object));
            });
        return true;
    }();
    (void)installed;
}

// The text Qt gives of the control; for its name, when Qt has none (no accessible name, no
// tooltip), the text the control shows of its own.
inline QString AccessibleTextOr(const QAccessibleWidget& control, QAccessible::Text t,
                                const QString& shown) {
    const QString s = control.QAccessibleWidget::text(t);
    return t == QAccessible::Name && s.isEmpty() ? shown : s;
}
