// Live captions put together from cached glyphs: the face must be the one Qt paints for the same
// caption, pixel for pixel, and the glyphs must really be used for the picker's own font.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "controls/FlatToggleButton.h"
#include "dialogkit/DialogTemplate.h"
#include "platform/DirectPainter.h"
#include "res/DialogTemplates.h"
#include "res/Resource.h"

namespace {

struct LastPut : IDirectPainter {
    QImage shown;
    bool Put(const QWidget&, const QImage& image) override {
        shown = image.convertToFormat(QImage::Format_RGB32);
        return true;
    }
};

QFont PickerFont() {
    return DialogFont(res::PickerDialogTemplate());
}

QSize PickButtonSize() {
    const DialogTemplate& tmpl = res::PickerDialogTemplate();
    const auto pick = std::find_if(tmpl.controls.begin(), tmpl.controls.end(),
                                   [](const ControlTemplate& c) { return c.id == IDC_PICK; });
    return DialogUnitsToPixels(QSize(pick->cx, pick->cy), BaseUnitsForFont(PickerFont()));
}

const std::string kChars = "#0123456789ABCDEF";

// Captions of seven characters in which every character follows every other one (and itself)
// somewhere, the way colour texts do and beyond.
std::vector<std::string> EveryPairInSevens() {
    std::string all;
    for (char a : kChars)
        for (char b : kChars) all += std::string{a, b};
    std::vector<std::string> out;
    for (std::size_t at = 0; at < all.size(); at += 6) out.push_back(all.substr(at, 7));
    return out;
}

struct FaceCase {
    const char* name;
    QFont font;
    QSize size;
    bool latched;
    bool icon;
};

// The table every composing case runs: the picker's font at the pick button's size, a plain
// other font, both wide enough for the longest caption too, in the face states a pick shows.
std::vector<FaceCase> ComposingCases() {
    QFont plain(QStringLiteral("DejaVu Sans"));
    plain.setPixelSize(13);
    return {
        {"picker font, pick button, latched", PickerFont(), PickButtonSize(), true, false},
        {"picker font, pick button, at rest", PickerFont(), PickButtonSize(), false, false},
        {"picker font, wide, latched, icon", PickerFont(), QSize(200, 22), true, true},
        {"DejaVu Sans 13px, wide, latched", plain, QSize(200, 22), true, false},
        {"DejaVu Sans 13px, wide, at rest, icon", plain, QSize(200, 22), false, true},
    };
}

struct Shown {
    QImage composed;  // what went onto the screen
    QImage painted;   // what Qt paints for the same caption
    bool fast;
};

class Button {
public:
    explicit Button(const FaceCase& c) {
        m_parent.setFont(c.font);
        m_button.resize(c.size);
        m_button.SetLatched(c.latched ? 1 : 0);
        if (c.icon) m_button.SetIcons(IDI_PIPETTE, 0);
        m_button.SetDirectPainter(&m_painter);
        m_parent.show();
    }
    Shown Show(const std::string& caption) {
        m_button.ShowLiveCaption(QString::fromStdString(caption));
        return {m_painter.shown, m_button.grab().toImage().convertToFormat(QImage::Format_RGB32),
                m_button.LastLiveFaceComposed()};
    }
    CFlatToggleButton& Widget() { return m_button; }

private:
    LastPut m_painter;
    QWidget m_parent;
    CFlatToggleButton m_button{&m_parent};
};

TEST(CaptionGlyphs, ComposedCaptionsAreWhatQtPaints) {
    std::vector<std::string> captions = {
        "#",       "0",                              // the shortest
        "#000000", "#FFFFFF", "#888888", "#1B1B1B",  // repeated characters
        "#123456", "#789ABC", "#DEF012", "#0F0F0F", "#A0C0E0",
    };
    const std::vector<std::string> pairs = EveryPairInSevens();
    captions.insert(captions.end(), pairs.begin(), pairs.end());
    for (const FaceCase& c : ComposingCases()) {
        Button button(c);
        std::vector<std::string> all = captions;
        if (c.size.width() >= 200) all.push_back(kChars);  // the longest
        std::set<std::string> fast;
        for (const std::string& caption : all) {
            const Shown shown = button.Show(caption);
            ASSERT_FALSE(shown.composed.isNull()) << c.name << ": " << caption;
            EXPECT_EQ(shown.composed, shown.painted)
                << c.name << ": " << caption << (shown.fast ? " (composed)" : "");
            if (shown.fast) fast.insert(caption);
        }
        // Captions whose glyphs' ink would share columns go to Qt; in these it never does, and
        // most others are composed too.
        for (const char* caption : {"#", "0", "#000000", "#FFFFFF", "#888888"})
            EXPECT_TRUE(fast.count(caption)) << c.name << ": " << caption << " not composed";
        EXPECT_GE(fast.size() * 3, all.size() * 2) << c.name;
    }
}

TEST(CaptionGlyphs, QtDrawsWhatCannotBeComposed) {
    QFont underlined = PickerFont();
    underlined.setUnderline(true);
    struct Case {
        const char* name;
        QFont font;
        bool enabled;
        const char* caption;
    };
    const Case cases[] = {
        {"a character outside the set", PickerFont(), true, "#12345g"},
        {"a space", PickerFont(), true, "#12 456"},
        {"too long for the button", PickerFont(), true, "#0123456789ABCDEF"},
        {"disabled, embossed", PickerFont(), false, "#123456"},
        {"underlined", underlined, true, "#123456"},
    };
    for (const Case& c : cases) {
        Button button({c.name, c.font, PickButtonSize(), true, false});
        button.Widget().setEnabled(c.enabled);
        const Shown shown = button.Show(c.caption);
        EXPECT_FALSE(shown.fast) << c.name;
        EXPECT_EQ(shown.composed, shown.painted) << c.name;
    }
}

}  // namespace
