/*
 * Builds a page of check boxes from a dialog template and moves their states to and from plain
 * bools. A derived page calls CreateFromTemplate first, then Box for each id, and only then
 * Exchange.
 */
#include "shell/OptionPage.h"

#include <QCheckBox>

#include "dialogkit/DialogTemplate.h"

void COptionPage::CreateFromTemplate(const DialogTemplate& tmpl) {
    const QFont font = DialogFont(tmpl);
    setFont(font);
    // Measured from the font the page has just been given, so that its size and its controls scale
    // with its text.
    const DialogBaseUnits base = BaseUnitsForFont(font);
    setWindowTitle(QString::fromUtf8(tmpl.caption));
    setFixedSize(DialogUnitsToPixels(QSize(tmpl.cx, tmpl.cy), base));
    CreateControls(tmpl, base, [this](const ControlTemplate& c) {
        auto* box = new QCheckBox(QString::fromUtf8(c.text), this);
        // The page's focus is its first control, as a sheet opens with it.
        if (!focusProxy()) setFocusProxy(box);
        return box;
    });
}

QCheckBox* COptionPage::Box(int id) const {
    auto* box = findChild<QCheckBox*>(QStringLiteral("ctl%1").arg(id));
    // qFatal ends the program, so callers use the pointer without testing it.
    if (!box) qFatal("options page template: no check box %d", id);
    return box;
}

void COptionPage::Exchange(bool save, QCheckBox* box, bool& member) {
    if (save) {
        member = box->isChecked();
    } else {
        box->setChecked(member);
    }
}
