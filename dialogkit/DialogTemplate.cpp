#include "dialogkit/DialogTemplate.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>
#include <algorithm>

namespace {
const char* const kIdProperty = "dlgCtrlId";

int MulDivRound(int value, int num, int den) {
    const long long p = static_cast<long long>(value) * num;
    return static_cast<int>(p >= 0 ? (p + den / 2) / den : -((-p + den / 2) / den));
}

bool IsField(ControlKind kind) {
    return kind == ControlKind::Edit || kind == ControlKind::NumberEdit;
}

bool IsStatic(ControlKind kind) {
    switch (kind) {
        case ControlKind::Static:
        case ControlKind::GroupBox:
        case ControlKind::Icon:
        case ControlKind::EtchedLine:
            return true;
        default:
            return false;
    }
}
}  // namespace

QFont DialogFont(const DialogTemplate& tmpl) {
    QFont font;
    QStringList families{QString::fromUtf8(tmpl.fontFace)};
    // The layouts were drawn for a CJK system font; these are the ones a Linux desktop has.
    families << QStringLiteral("SimSun") << QStringLiteral("WenQuanYi Micro Hei")
             << QStringLiteral("Noto Sans CJK SC") << QStringLiteral("Droid Sans Fallback");
    // Qt draws with the first family of the list that is installed. Given the whole list, it
    // also asks fontconfig for fallbacks as it loads the font, once for every script it meets,
    // and each ask sorts every installed font; given the one family, it asks only when a
    // character is missing from it. So the list is cut to the family Qt would take, where one
    // is installed; with none, it goes whole and fontconfig's fallbacks choose, as before.
    const QStringList installed = QFontDatabase::families();
    const auto isInstalled = [&installed](const QString& family) {
        return std::any_of(installed.begin(), installed.end(), [&family](const QString& name) {
            // A family that several foundries make is listed once for each, as "Name [Foundry]".
            const qsizetype foundry = name.indexOf(QStringLiteral(" ["));
            return QStringView(name)
                       .left(foundry < 0 ? name.size() : foundry)
                       .compare(family, Qt::CaseInsensitive) == 0;
        });
    };
    const auto first = std::find_if(families.begin(), families.end(), isInstalled);
    font.setFamilies(first == families.end() ? families : QStringList{*first});
    font.setPointSize(tmpl.pointSize);
    return font;
}

DialogBaseUnits BaseUnitsForFont(const QFont& font) {
    const QFontMetrics fm(font);
    const int width52 = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(width52 / 26 + 1) / 2, fm.height()};
}

QRect DialogUnitsToPixels(QRect units, DialogBaseUnits base) {
    return {MulDivRound(units.x(), base.cx, 4), MulDivRound(units.y(), base.cy, 8),
            MulDivRound(units.width(), base.cx, 4), MulDivRound(units.height(), base.cy, 8)};
}

QSize DialogUnitsToPixels(QSize units, DialogBaseUnits base) {
    return {MulDivRound(units.width(), base.cx, 4), MulDivRound(units.height(), base.cy, 8)};
}

DialogBaseUnits SetUpDialogWindow(QWidget* dialog, const DialogTemplate& tmpl) {
    const QFont font = DialogFont(tmpl);
    dialog->setFont(font);
    const DialogBaseUnits base = BaseUnitsForFont(font);
    dialog->setWindowTitle(QString::fromUtf8(tmpl.caption));
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    dialog->setFixedSize(DialogUnitsToPixels(QSize(tmpl.cx, tmpl.cy), base));
    return base;
}

void PlaceControl(QWidget* control, const ControlTemplate& tmpl, DialogBaseUnits base) {
    control->setGeometry(DialogUnitsToPixels(QRect(tmpl.x, tmpl.y, tmpl.cx, tmpl.cy), base));
    if (tmpl.id != IDC_STATIC) {
        control->setObjectName(QStringLiteral("ctl%1").arg(tmpl.id));
        control->setProperty(kIdProperty, tmpl.id);
    }
}

void CreateControls(const DialogTemplate& tmpl, DialogBaseUnits base, const ControlFactory& make,
                    QPoint origin) {
    QList<QWidget*> frames;
    const ControlTemplate* previous = nullptr;
    QWidget* previousWidget = nullptr;
    for (const ControlTemplate& c : tmpl.controls) {
        QWidget* w = make(c);
        if (!w) qFatal("dialog template %d: control %d has no member to bind it", tmpl.id, c.id);
        if (previous && previous->kind == ControlKind::Static && IsField(c.kind)) {
            if (auto* label = qobject_cast<QLabel*>(previousWidget)) label->setBuddy(w);
        }
        previous = &c;
        previousWidget = w;
        if (c.tabStop) {
            w->setFocusPolicy(Qt::StrongFocus);
        } else if (!IsStatic(c.kind)) {
            w->setFocusPolicy(Qt::ClickFocus);
        }
        PlaceControl(w, c, base);
        w->move(w->pos() + origin);
        if (c.kind == ControlKind::Icon) w->resize(w->sizeHint().expandedTo(w->size()));
        if (c.kind == ControlKind::GroupBox) frames << w;
    }
    for (QWidget* f : frames) {
        f->lower();
        f->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

int GetDlgCtrlID(const QWidget* control) {
    if (!control) return 0;
    const QVariant v = control->property(kIdProperty);
    return v.isValid() ? v.toInt() : 0;
}

QWidget* GetDlgItem(const QWidget* dialog, int id) {
    if (!dialog) return nullptr;
    return dialog->findChild<QWidget*>(QStringLiteral("ctl%1").arg(id));
}
