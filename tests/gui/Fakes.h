// A screen, an input grab, a desktop launcher and a tray of the tests' own making, for the tier
// where X11, the desktop and the notification area cannot run.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QStringList>
#include <chrono>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "dialogkit/Menu.h"
#include "platform/DirectPainter.h"
#include "platform/InputGrab.h"
#include "platform/Launcher.h"
#include "platform/Notifications.h"
#include "platform/Screen.h"
#include "platform/TrayIcon.h"

// A screen of one colour with single pixels painted over it; counts what the picker asks.
class FakeScreen : public IScreen {
public:
    QPoint CursorPos() override { return pointer; }
    void SetCursorPos(QPoint p) override {
        ++cursorSets;
        pointer = p;
    }
    bool ReadRect(const QRect& r, QImage& into) override {
        ++reads;
        lastRead = r;
        if (into.size() != r.size()) into = QImage(r.size(), QImage::Format_RGB32);
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x) into.setPixel(x, y, At(r.topLeft() + QPoint(x, y)));
        return true;
    }
    IDirectPainter* DirectPainter() override { return direct; }
    QRgb At(QPoint p) const {
        const auto it = pixels.find({p.x(), p.y()});
        return it != pixels.end() ? it->second : background;
    }

    QPoint pointer{0, 0};
    QRgb background = qRgb(0, 0, 0);
    std::map<std::pair<int, int>, QRgb> pixels;
    int reads = 0;
    int cursorSets = 0;
    QRect lastRead;
    IDirectPainter* direct = nullptr;
};

// The X11 grab, or with picksColour the desktop portal's picker: it then answers a pick with
// the colour, or abandons it, as the test says.
class FakeGrab : public IInputGrab {
public:
    bool Begin(InputGrabHandlers h) override {
        ++begins;
        if (refuse) return false;
        handlers = std::move(h);
        active = true;
        // A grab with a thread of its own tells it at once, as the thread starts.
        if (ReadsOnItsThread()) OnGrabThread(std::nullopt);
        return true;
    }
    bool ReadsOnItsThread() const override {
        return active && readsOnItsThread && handlers.onPointerMotionOnGrabThread;
    }
    // A move told on a thread of the grab's, and the calls without a move that the handler
    // asks for after it, each after the wait it asks for: as the grab's thread would, with no
    // other move coming meanwhile.
    void OnGrabThread(std::optional<QPoint> moved) {
        std::thread([&] {
            for (int wait = handlers.onPointerMotionOnGrabThread(moved); wait >= 0;
                 wait = handlers.onPointerMotionOnGrabThread(std::nullopt))
                std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        }).join();
    }
    void End() override {
        active = false;
        handlers = {};
    }
    bool IsActive() const override { return active; }
    bool PicksColour() const override { return picksColour; }
    PickFailure Refusal() const override { return refusal; }

    // The desktop's picker answers; the grab has ended before the handler runs.
    void Picked(QRgb colour) {
        ASSERT_TRUE(active);
        const auto f = handlers.onColourPicked;
        End();
        f(colour);
    }
    void Abandon(PickFailure why) {
        ASSERT_TRUE(active);
        const auto f = handlers.onAbandoned;
        End();
        f(why);
    }

    void LeftPress() {
        ASSERT_TRUE(active);
        const auto f = handlers.onLeftPress;
        f();
    }
    void Key(GrabKey k) {
        ASSERT_TRUE(active);
        handlers.onKeyPress(k);
    }

    bool refuse = false;
    bool picksColour = false;
    bool readsOnItsThread = false;
    PickFailure refusal = PickFailure::Busy;
    bool active = false;
    int begins = 0;
    InputGrabHandlers handlers;
};

// A desktop that records what it was asked to open and answers at once with outcome.
class FakeLauncher : public ILauncher {
public:
    void LaunchTarget(const QString& target, std::function<void(int)> done) override {
        targets.push_back(target);
        done(outcome);
    }

    int outcome = kLaunched;
    std::vector<QString> targets;
};

// A desktop that records each notification it is asked to show, as "summary|body".
class FakeNotifications : public INotifications {
public:
    void Notify(const QString& summary, const QString& body) override {
        shown.push_back(summary + u'|' + body);
    }

    std::vector<QString> shown;
};

// A tray that is there (or not) as the test says. It pops no menu: it records the menu as it
// would have been shown, item by item, and answers with the command the test chose beforehand.
class FakeTray : public ITrayIcon {
public:
    void SetHandlers(TrayIconHandlers h) override { handlers = std::move(h); }
    bool IsAvailable() override { return available; }
    bool Create(const QString& tip, const QIcon&) override {
        ++creates;
        tooltip = tip;
        shown = available;
        return shown;
    }
    bool IsShown() const override { return shown; }
    void Show() override { shown = true; }
    void Remove() override { shown = false; }
    void SetMenu(CMenu* m) override { menu = m; }
    bool HostDrawsMenu() const override { return drawsMenu; }
    int PopupMenu(CMenu& m, QPoint) override {
        popups << Items(m);
        return choose;
    }

    // "text" for an item, "text*" when ticked, "-" for a separator, "text>" for a submenu.
    static QStringList Items(const CMenu& m) {
        QStringList items;
        for (int i = 0; i < m.GetMenuItemCount(); ++i) {
            if (m.GetSubMenu(i)) {
                items << m.GetMenuString(i) + ">";
            } else if (m.GetMenuItemID(i) == -1) {
                items << QStringLiteral("-");
            } else {
                items << m.GetMenuString(i) + (m.IsChecked(i) ? "*" : "");
            }
        }
        return items;
    }
    void Activate(TrayActivation a) { handlers.onActivated(a); }

    bool available = true;
    bool drawsMenu = false;  // a host that draws the menu itself, as an item's does
    bool shown = false;
    int creates = 0;
    int choose = 0;
    QString tooltip;
    CMenu* menu = nullptr;
    QList<QStringList> popups;
    TrayIconHandlers handlers;
};
