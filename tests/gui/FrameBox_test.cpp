// The frame box beside Qt's own group box: the same pixels in every state, however often the
// controls over it repaint, and again after whatever it keeps must be drawn anew.
#include "controls/FrameBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <utility>

namespace {

// A window as the main dialog lays a frame out: the box and a label over it, siblings.
struct Window {
    explicit Window(bool cached) {
        box = cached ? new CFrameBox(QStringLiteral("Slots"), &top)
                     : new QGroupBox(QStringLiteral("Slots"), &top);
        box->setGeometry(8, 8, 220, 120);
        label = new QLabel(QStringLiteral("#FF0000"), &top);
        label->setGeometry(30, 50, 80, 20);
        top.resize(240, 140);
        top.show();
    }
    QImage Shot() { return top.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The first paint after a change is Qt's own; the box keeps its copy once the event loop
    // is back, and the paints after that are the copy's.
    std::pair<QImage, QImage> Shots() {
        QApplication::processEvents();
        QImage first = Shot();
        QApplication::processEvents();
        return {std::move(first), Shot()};
    }

    QWidget top;
    QGroupBox* box = nullptr;
    QLabel* label = nullptr;
};

TEST(FrameBox, PaintsWhatTheGroupBoxPaintsInEveryState) {
    Window qt(false), ours(true);
    struct Step {
        const char* what;
        std::function<void(Window&)> act;
    };
    const Step steps[] = {
        {"as shown", [](Window&) {}},
        {"a label over it changed", [](Window& w) { w.label->setText(QStringLiteral("#12AB34")); }},
        {"the label changed again", [](Window& w) { w.label->setText(QStringLiteral("#ABCDEF")); }},
        {"a new title", [](Window& w) { w.box->setTitle(QStringLiteral("Colours")); }},
        {"disabled", [](Window& w) { w.box->setEnabled(false); }},
        {"enabled again", [](Window& w) { w.box->setEnabled(true); }},
        {"resized", [](Window& w) { w.box->resize(200, 100); }},
        {"another palette",
         [](Window& w) {
             QPalette p = w.box->palette();
             p.setColor(QPalette::Window, QColor(0x30, 0x60, 0x90));
             p.setColor(QPalette::WindowText, Qt::white);
             w.top.setPalette(p);
         }},
        {"a bigger font",
         [](Window& w) {
             QFont f = w.box->font();
             f.setPointSize(f.pointSize() + 4);
             w.box->setFont(f);
         }},
    };
    for (const Step& s : steps) {
        s.act(qt);
        s.act(ours);
        const QImage expected = qt.Shots().second;
        const auto [first, copied] = ours.Shots();
        ASSERT_EQ(first.size(), expected.size()) << s.what;
        EXPECT_TRUE(first == expected) << s.what;
        EXPECT_TRUE(copied == expected) << s.what << ", from the copy";
    }
}

}  // namespace
