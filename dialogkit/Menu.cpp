#include "dialogkit/Menu.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>

#include "dialogkit/CommandTarget.h"

namespace {
const char* const kIdProperty = "menuCommandId";
const char* const kSubMenuProperty = "cmenu";
int g_tracking = 0;
}  // namespace

bool SendContextMenuKey(QWidget* window, const QKeyEvent* e) {
    if (e->key() != Qt::Key_F10 || (e->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier)
        return false;
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    // Where Qt opens the Menu key's menu: the text cursor of a field, the middle of the rest.
    const QPoint at = target->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at),
                              e->modifiers());
    // Passed up to the parents until one takes it, as every context-menu request is.
    QApplication::sendEvent(target, &request);
    return true;
}

CMenu::~CMenu() {
    DestroyMenu();
}

bool CMenu::CreatePopupMenu() {
    DestroyMenu();
    m_menu = new QMenu;
    return true;
}

void CMenu::DestroyMenu() {
    delete m_menu.data();
    m_menu.clear();
}

QAction* CMenu::ActionAt(int pos) const {
    if (!m_menu || pos < 0) return nullptr;
    const QList<QAction*> actions = m_menu->actions();
    return pos < actions.size() ? actions[pos] : nullptr;
}

int CMenu::GetMenuItemCount() const {
    return m_menu ? static_cast<int>(m_menu->actions().size()) : -1;
}

int CMenu::GetMenuItemID(int pos) const {
    const QAction* a = ActionAt(pos);
    if (!a) return 0;
    if (a->isSeparator() || a->menu()) return -1;
    return a->property(kIdProperty).toInt();
}

QString CMenu::GetMenuString(int pos) const {
    const QAction* a = ActionAt(pos);
    return a ? a->text() : QString();
}

bool CMenu::IsChecked(int pos) const {
    const QAction* a = ActionAt(pos);
    return a && a->isChecked();
}

CMenu* CMenu::GetSubMenu(int pos) const {
    const QAction* a = ActionAt(pos);
    if (!a || !a->menu()) return nullptr;
    return static_cast<CMenu*>(a->property(kSubMenuProperty).value<void*>());
}

QAction* CMenu::MakeAction(unsigned flags, int id, const QString& text, CMenu* popup) {
    auto* a = new QAction(text, m_menu);
    if (flags & MF_SEPARATOR) {
        a->setSeparator(true);
        return a;
    }
    if ((flags & MF_POPUP) && popup && popup->Handle()) {
        a->setMenu(popup->Handle());
        a->setProperty(kSubMenuProperty, QVariant::fromValue(static_cast<void*>(popup)));
        return a;
    }
    a->setProperty(kIdProperty, id);
    a->setCheckable(flags & MF_CHECKED);
    a->setChecked(flags & MF_CHECKED);
    return a;
}

bool CMenu::AppendMenu(unsigned flags, int id, const QString& text) {
    return InsertMenu(GetMenuItemCount(), flags, id, text);
}

bool CMenu::InsertMenu(int pos, unsigned flags, int id, const QString& text, CMenu* popup) {
    if (!m_menu) return false;
    m_menu->insertAction(ActionAt(pos), MakeAction(flags, id, text, popup));
    return true;
}

bool CMenu::ModifyMenu(int pos, unsigned flags, int id, const QString& text) {
    QAction* old = ActionAt(pos);
    if (!old) return false;
    // A command item that stays one is changed where it is. A host that draws the menu itself
    // knows each item by an id of its own, given when the item is made: an item made afresh on
    // every refresh would turn a choice from the menu the host already shows into a miss.
    if (!old->isSeparator() && !old->menu() && !(flags & (MF_SEPARATOR | MF_POPUP))) {
        old->setText(text);
        old->setProperty(kIdProperty, id);
        if (flags & MF_CHECKED) old->setCheckable(true);
        old->setChecked(flags & MF_CHECKED);
        return true;
    }
    m_menu->insertAction(old, MakeAction(flags, id, text, nullptr));
    m_menu->removeAction(old);
    delete old;
    return true;
}

bool CMenu::CheckMenuItem(int pos, unsigned flags) {
    QAction* a = ActionAt(pos);
    if (!a || a->isSeparator() || a->menu()) return false;
    a->setCheckable(true);
    a->setChecked(flags & MF_CHECKED);
    return true;
}

bool CMenu::DeleteMenu(int pos) {
    QAction* a = ActionAt(pos);
    if (!a) return false;
    m_menu->removeAction(a);
    delete a;
    return true;
}

void CMenu::SetDefaultItem(int pos) {
    if (m_menu) m_menu->setDefaultAction(ActionAt(pos));
}

int CMenu::TrackPopupMenu(unsigned flags, QPoint pos, CCommandTarget* owner) {
    if (!m_menu) return 0;
    // What ran while the menu was open may have edited or destroyed it, the chosen item included.
    ++g_tracking;
    // Showing a menu clears its active item, so the first is made active once it is up.
    if (flags & TPM_FROMKEYBOARD) {
        QMetaObject::invokeMethod(
            m_menu,
            [menu = m_menu] {
                for (QAction* a : menu->actions()) {
                    if (a->isEnabled() && a->isVisible() && !a->isSeparator()) {
                        menu->setActiveAction(a);
                        return;
                    }
                }
            },
            Qt::QueuedConnection);
    }
    const QPointer<QAction> chosen = m_menu->exec(pos);
    --g_tracking;
    const int id = CommandId(chosen);
    if (flags & TPM_RETURNCMD) return id;
    if (id != 0 && owner) owner->PostCommand(id);
    return 1;
}

bool CMenu::IsTracking() {
    return g_tracking > 0;
}

int CMenu::CommandId(const QAction* item) {
    return item && !item->isSeparator() ? item->property(kIdProperty).toInt() : 0;
}
