#include "colour/SlotTable.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

using namespace colour;

namespace {

// Slots 1..8 hold A..H as distinct valid colours.
const char* const kLetters[] = {"#AAAAAA", "#BBBBBB", "#CCCCCC", "#DDDDDD",
                                "#EEEEEE", "#FFFFFF", "#111111", "#222222"};
const char* const kNew = "#123456";

std::string Symbol(const std::string& text) {
    if (text == kNew) return "N";
    for (int i = 0; i < 8; ++i)
        if (text == kLetters[i]) return std::string(1, static_cast<char>('A' + i));
    return "?";
}

CSlotTable Lettered(std::initializer_list<int> locked) {
    CSlotTable t;
    for (int n = 1; n <= 8; ++n) t.At(n).text = kLetters[n - 1];
    t.RecomputeAllComponents();
    for (int n : locked) t.At(n).locked = true;
    return t;
}

std::string Row(const CSlotTable& t) {
    std::string s;
    for (int n = 1; n <= 8; ++n) s += Symbol(t.At(n).text);
    return s;
}

}  // namespace

TEST(SlotTable, InsertValueWorkedExamples) {
    struct Case {
        std::initializer_list<int> locked;
        const char* after;
        int first;
    };
    const Case cases[] = {
        {{}, "NABCDEFG", 1},
        {{3}, "NACBDEFG", 1},
        {{1, 2}, "ABNCDEFG", 3},
        {{2, 4, 6, 8}, "NBADCFEH", 1},
        {{1, 2, 3, 4, 5, 6, 7}, "ABCDEFGN", 8},
        {{1, 2, 3, 4, 5, 6, 7, 8}, "ABCDEFGH", 0},
    };
    for (const Case& c : cases) {
        CSlotTable t = Lettered(c.locked);
        const InsertResult r = t.InsertValue(kNew);
        EXPECT_EQ(Row(t), c.after);
        EXPECT_EQ(r.inserted, c.first != 0);
        EXPECT_EQ(r.firstSlot, c.first);
        for (int n = 1; n <= 8; ++n) {
            const bool locked = t.At(n).locked;
            EXPECT_EQ(r.assigned[n], r.inserted && !locked && n >= c.first) << "slot " << n;
        }
    }
}

TEST(SlotTable, DuplicatesAreRefusedAsColoursWhateverTheirCase) {
    struct Case {
        int holder;  // slot 1 and slot 6 are locked
        const char* held;
        const char* in;
        bool inserted;
    };
    const Case cases[] = {
        {6, "#FFFFFF", "#FFFFFF", false},
        {6, "#FFFFFF", "FFFFFF", false},  // normalised before the comparison
        {6, "#FFFFFF", "#ffffff", false},
        {6, "#FFFFFE", "#ffffff", true},
        // The editor upper-cases the current slot; a lower-case copy of it coming back must not
        // push the bottom value out and leave two slots of one colour.
        {2, "#ABCDEF", "#abcdef", false},
        {2, "#aBcDeF", "AbCdEf", false},
        {2, "ff8000", "#FF8000", false},  // six bare digits left by the hex field
        {2, "#ff8", "#ff8000", true},     // a half-typed text is no colour yet
        {2, "#12#456", "#12#456", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.held) + " <- " + c.in);
        CSlotTable t = Lettered({1, 6});
        t.At(c.holder).text = c.held;
        t.SetCurrentSlot(c.holder);
        t.RecomputeAllComponents();
        const CSlotTable before = t;
        EXPECT_EQ(t.InsertValue(c.in).inserted, c.inserted);
        if (c.inserted) continue;
        for (int n = 1; n <= 8; ++n) EXPECT_EQ(t.At(n).text, before.At(n).text) << "slot " << n;
    }
}

TEST(SlotTable, InvalidValuesChangeNothing) {
    for (const char* bad : {"ab#def", "0FF0000", "#GG0000", "#12 456", "", "#1234567"}) {
        CSlotTable t = Lettered({});
        EXPECT_FALSE(t.InsertValue(bad).inserted) << bad;
        EXPECT_EQ(Row(t), "ABCDEFGH");
    }
}

TEST(SlotTable, InsertRecomputesComponentsAndKeepsTheCurrentSlot) {
    CSlotTable t;
    t.LoadDefaultSlots();
    t.SetCurrentSlot(5);
    t.At(2).text = "#ff8";    // a partial text left by the hex field
    t.At(6).text = "ff8000";  // the field's text with the '#' left out
    ASSERT_TRUE(t.InsertValue("abcdef").inserted);
    EXPECT_EQ(t.CurrentSlot(), 5);
    EXPECT_EQ(t.At(1).text, "#abcdef");
    EXPECT_EQ(t.At(1).packed, PackColor(171, 205, 239));
    EXPECT_EQ(t.At(3).text, "#ff8");
    EXPECT_EQ((Components{t.At(3).r, t.At(3).g, t.At(3).b}), (Components{255, 8, 0}));
    EXPECT_EQ(t.At(5).text, "#808000");  // the former slot 4
    EXPECT_EQ(t.At(7).text, "ff8000");
    EXPECT_EQ(t.At(7).packed, PackColor(255, 128, 0));
}

TEST(SlotTable, OnlySlotEightUnlockedIsReplacedEachTime) {
    CSlotTable t = Lettered({1, 2, 3, 4, 5, 6, 7});
    t.InsertValue("#010101");
    t.InsertValue("#020202");
    EXPECT_EQ(t.At(8).text, "#020202");
    EXPECT_EQ(t.At(7).text, kLetters[6]);
}

TEST(SlotTable, DefaultsAndStatusTexts) {
    CSlotTable t;
    t.LoadDefaultSlots();
    const std::pair<const char*, PackedColor> defaults[] = {
        {"#FF0000", 255},     {"#00FF00", 65280},   {"#0000FF", 16711680}, {"#808000", 32896},
        {"#800080", 8388736}, {"#008080", 8421376}, {"#FFFFFF", 16777215}, {"#000000", 0}};
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(t.At(n).text, defaults[n - 1].first);
        EXPECT_EQ(t.At(n).packed, defaults[n - 1].second);
        EXPECT_FALSE(t.At(n).locked);
    }
    EXPECT_EQ(t.CurrentSlot(), 1);

    EXPECT_EQ(t.ToggleLock(3), "第3个色值已经被锁定。\n锁定的颜色值将无法自动更新。");
    EXPECT_TRUE(t.At(3).locked);
    EXPECT_EQ(t.ToggleLock(3), "第3个色值已经被解锁。\n锁定的颜色值将无法自动更新。");
    EXPECT_EQ(CopyStatusText("#00FF00"), "新色值#00FF00已经植入剪贴板了。");
}

// The editor's three ways of giving the current slot a colour (the number fields, the hex field,
// the colour dialog) end in the same place: its components and packed value, and nothing else.
TEST(SlotTable, SetCurrentColorSetsOnlyTheCurrentSlotsComponents) {
    CSlotTable t;
    t.LoadDefaultSlots();
    t.SetCurrentSlot(4);
    const struct {
        Components given, kept;
        PackedColor packed;
    } cases[] = {
        {{0x12, 0x34, 0x56}, {0x12, 0x34, 0x56}, 0x563412},
        {{-1, 256, 1000}, {0, 255, 255}, 0xFFFF00},
    };
    for (const auto& c : cases) {
        t.SetCurrentColor(c.given);
        const Slot& s = t.At(4);
        EXPECT_EQ((Components{s.r, s.g, s.b}), c.kept);
        EXPECT_EQ(s.packed, c.packed);
        EXPECT_EQ(s.text, "#808000");  // the text is the editor's to compose
        EXPECT_EQ(t.At(5).text, "#800080");
        EXPECT_EQ(t.At(5).packed, 8388736u);
    }
}
