#include "dialogkit/AccessibleBatch.h"

#include <QAccessible>
#include <QPointer>
#include <QString>
#include <cstring>
#include <vector>

namespace {

// What the events of one kind for one object came to.
struct Held {
    QPointer<QObject> object;
    QAccessible::Event type =
        QAccessible::InvalidEvent;  // TextUpdated stands for every text and caret event
    int events = 0;
    // Text: the text before the first event, and the first event itself for a batch that
    // held only it.
    QString before;
    QAccessible::Event firstType = QAccessible::TextUpdated;
    int position = 0;
    QString removed;
    QString inserted;
    bool caret = false;
    QAccessible::State states;  // the states that changed
};

// The batch's state: the GUI thread's alone, as every accessibility event is.
int g_depth = 0;
bool g_installed = false;
QAccessible::UpdateHandler g_previous = nullptr;
std::vector<Held> g_held;

void Hold(QAccessibleEvent* e);

// Past the batch, to whatever would have had the event without it.
void Forward(QAccessibleEvent* e) {
    QAccessible::installUpdateHandler(g_previous);
    QAccessible::updateAccessibility(e);
    QAccessible::installUpdateHandler(&Hold);
}

bool IsText(QAccessible::Event t) {
    return t == QAccessible::TextInserted || t == QAccessible::TextRemoved ||
           t == QAccessible::TextUpdated || t == QAccessible::TextCaretMoved ||
           t == QAccessible::TextSelectionChanged;
}

QString WholeText(QAccessibleInterface* iface) {
    QAccessibleTextInterface* t = iface ? iface->textInterface() : nullptr;
    return t ? t->text(0, t->characterCount()) : QString();
}

// The text before e, from the text after it.
QString TextBefore(QAccessibleEvent* e, const QString& now) {
    switch (e->type()) {
        case QAccessible::TextInserted: {
            const auto* i = static_cast<QAccessibleTextInsertEvent*>(e);
            return now.left(i->changePosition()) +
                   now.mid(i->changePosition() + i->textInserted().size());
        }
        case QAccessible::TextRemoved: {
            const auto* r = static_cast<QAccessibleTextRemoveEvent*>(e);
            return now.left(r->changePosition()) + r->textRemoved() + now.mid(r->changePosition());
        }
        case QAccessible::TextUpdated: {
            const auto* u = static_cast<QAccessibleTextUpdateEvent*>(e);
            return now.left(u->changePosition()) + u->textRemoved() +
                   now.mid(u->changePosition() + u->textInserted().size());
        }
        default:
            return now;
    }
}

// Qt's state is a set of bit fields in one 64-bit word, without operators.
QAccessible::State Union(const QAccessible::State& a, const QAccessible::State& b) {
    static_assert(sizeof(QAccessible::State) == sizeof(quint64));
    quint64 x = 0;
    quint64 y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    x |= y;
    QAccessible::State u;
    std::memcpy(static_cast<void*>(&u), &x, sizeof u);
    return u;
}

void Hold(QAccessibleEvent* e) {
    QObject* object = e->object();
    const QAccessible::Event type = e->type();
    // Events of their own moment, and those of objects without a widget, pass at once.
    if (!object || e->child() != -1 || type == QAccessible::Focus ||
        type == QAccessible::ObjectCreated || type == QAccessible::ObjectDestroyed ||
        type == QAccessible::ParentChanged || type == QAccessible::ObjectReorder) {
        Forward(e);
        return;
    }
    const QAccessible::Event kind = IsText(type) ? QAccessible::TextUpdated : type;
    Held* held = nullptr;
    for (Held& h : g_held) {
        if (h.object == object && h.type == kind) held = &h;
    }
    if (!held) {
        held = &g_held.emplace_back();
        held->object = object;
        held->type = kind;
        if (kind == QAccessible::TextUpdated) {
            held->before = TextBefore(e, WholeText(e->accessibleInterface()));
            held->firstType = type;
        }
    }
    ++held->events;
    if (kind == QAccessible::TextUpdated) {
        if (type == QAccessible::TextCaretMoved) held->caret = true;
        if (held->events == 1) {
            if (type == QAccessible::TextInserted) {
                const auto* i = static_cast<QAccessibleTextInsertEvent*>(e);
                held->position = i->changePosition();
                held->inserted = i->textInserted();
            } else if (type == QAccessible::TextRemoved) {
                const auto* r = static_cast<QAccessibleTextRemoveEvent*>(e);
                held->position = r->changePosition();
                held->removed = r->textRemoved();
            } else if (type == QAccessible::TextUpdated) {
                const auto* u = static_cast<QAccessibleTextUpdateEvent*>(e);
                held->position = u->changePosition();
                held->removed = u->textRemoved();
                held->inserted = u->textInserted();
            }
        }
    } else if (type == QAccessible::StateChanged) {
        held->states =
            Union(held->states, static_cast<QAccessibleStateChangeEvent*>(e)->changedStates());
    }
}

void SendText(const Held& h) {
    QObject* o = h.object.data();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(o);
    QAccessibleTextInterface* text = iface ? iface->textInterface() : nullptr;
    if (h.events == 1) {
        // One event is no batch: it goes as it came.
        switch (h.firstType) {
            case QAccessible::TextInserted: {
                QAccessibleTextInsertEvent e(o, h.position, h.inserted);
                QAccessible::updateAccessibility(&e);
                return;
            }
            case QAccessible::TextRemoved: {
                QAccessibleTextRemoveEvent e(o, h.position, h.removed);
                QAccessible::updateAccessibility(&e);
                return;
            }
            case QAccessible::TextUpdated: {
                QAccessibleTextUpdateEvent e(o, h.position, h.removed, h.inserted);
                QAccessible::updateAccessibility(&e);
                return;
            }
            default:
                break;
        }
    }
    if (!text) return;
    const QString now = text->text(0, text->characterCount());
    if (now != h.before) {
        QAccessibleTextUpdateEvent e(o, 0, h.before, now);
        QAccessible::updateAccessibility(&e);
    }
    if (h.caret || now != h.before) {
        QAccessibleTextCursorEvent e(o, text->cursorPosition());
        QAccessible::updateAccessibility(&e);
    }
}

void Send(const Held& h) {
    QObject* o = h.object.data();
    if (!o) return;
    switch (h.type) {
        case QAccessible::TextUpdated:
            SendText(h);
            return;
        case QAccessible::StateChanged: {
            QAccessibleStateChangeEvent e(o, h.states);
            QAccessible::updateAccessibility(&e);
            return;
        }
        case QAccessible::ValueChanged: {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(o);
            QAccessibleValueInterface* v = iface ? iface->valueInterface() : nullptr;
            if (!v) return;
            QAccessibleValueChangeEvent e(o, v->currentValue());
            QAccessible::updateAccessibility(&e);
            return;
        }
        default: {
            QAccessibleEvent e(o, h.type);
            QAccessible::updateAccessibility(&e);
            return;
        }
    }
}

}  // namespace

CAccessibleBatch::CAccessibleBatch() {
    // Nothing is held while no screen reader listens: there is nothing to tell then.
    if (g_depth++ == 0 && QAccessible::isActive()) {
        g_previous = QAccessible::installUpdateHandler(&Hold);
        g_installed = true;
    }
}

CAccessibleBatch::~CAccessibleBatch() {
    if (--g_depth != 0 || !g_installed) return;
    QAccessible::installUpdateHandler(g_previous);
    g_previous = nullptr;
    g_installed = false;
    // Sent from a copy: what the events start may open a batch of its own.
    const std::vector<Held> held = std::move(g_held);
    g_held.clear();
    for (const Held& h : held) Send(h);
}
