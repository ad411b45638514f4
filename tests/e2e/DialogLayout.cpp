#include "e2e/DialogLayout.h"

#include <QGuiApplication>

#include "dialogkit/DialogTemplate.h"
#include "res/DialogTemplates.h"

namespace e2e {

namespace {

DialogBaseUnits MainBaseUnits() {
    static const DialogBaseUnits base = [] {
        EnsureApplication();
        return BaseUnitsForFont(DialogFont(res::MainDialogTemplate()));
    }();
    return base;
}

// Where control id of tmpl lies, in pixels of a dialog in the font of that template.
QRect TemplateControlRect(const DialogTemplate& tmpl, int id) {
    MainBaseUnits();  // for the application it makes
    const DialogBaseUnits base = BaseUnitsForFont(DialogFont(tmpl));
    for (const ControlTemplate& c : tmpl.controls) {
        if (c.id == id) return DialogUnitsToPixels(QRect(c.x, c.y, c.cx, c.cy), base);
    }
    return {};
}

}  // namespace

void EnsureApplication() {
    if (QGuiApplication::instance()) return;
    // Kept for the life of the test process; the offscreen platform needs no display.
    static int argc = 3;
    static char arg0[] = "e2e", arg1[] = "-platform", arg2[] = "offscreen";
    static char* argv[] = {arg0, arg1, arg2, nullptr};
    new QGuiApplication(argc, argv);
}

QRect ControlRect(int id) {
    return TemplateControlRect(res::MainDialogTemplate(), id);
}

QSize MainWindowSize() {
    const DialogTemplate& t = res::MainDialogTemplate();
    return DialogUnitsToPixels(QSize(t.cx, t.cy), MainBaseUnits());
}

// The floating window draws its frame around the template's client area.
constexpr int kPickerBorder = res::kPickerDialogFrame + res::kPickerClientEdge;

QRect PickerControlRect(int id) {
    return TemplateControlRect(res::PickerDialogTemplate(), id)
        .translated(kPickerBorder, kPickerBorder);
}

QSize PickerWindowSize() {
    MainBaseUnits();
    const DialogTemplate& t = res::PickerDialogTemplate();
    return DialogUnitsToPixels(QSize(t.cx, t.cy), BaseUnitsForFont(DialogFont(t))) +
           QSize(2 * kPickerBorder, 2 * kPickerBorder);
}

QRect AboutControlRect(int id) {
    return TemplateControlRect(res::AboutDialogTemplate(), id);
}

}  // namespace e2e
