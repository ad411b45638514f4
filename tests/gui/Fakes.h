// A screen and an input grab of the tests' own making, for the tier where X11 cannot run.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <map>

#include "platform/DirectPainter.h"
#include "platform/Screen.h"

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

class FakeGrab : public IInputGrab {
public:
    bool Begin(InputGrabHandlers h) override {
        ++begins;
        if (refuse) return false;
        handlers = std::move(h);
        active = true;
        return true;
    }
    void End() override {
        active = false;
        handlers = {};
    }
    bool IsActive() const override { return active; }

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
    bool active = false;
    int begins = 0;
    InputGrabHandlers handlers;
};
