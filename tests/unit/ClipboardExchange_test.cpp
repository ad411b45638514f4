#include "colour/ClipboardExchange.h"

#include <gtest/gtest.h>

using namespace colour;

namespace {

// A clipboard that tells its watcher about our own writes from inside the write (the real one
// may also tell later; the slots come out the same). Each notice carries the whole content, zero
// bytes and all, which the exchange must cope with as well as with the cut text a reader gives.
class FakeClipboard : public IClipboard {
public:
    std::string content;
    CClipboardExchange* watcher = nullptr;
    int writes = 0;

    bool PutText(std::string_view text) override {
        content = text;
        ++writes;
        if (watcher) watcher->OnClipboardNotice(content);
        return true;
    }
    void CopyFromOtherProgram(std::string text) {
        content = std::move(text);
        if (watcher) watcher->OnClipboardNotice(content);
    }
};

struct Exchange : ::testing::Test {
    CSlotTable table;
    FakeClipboard clipboard;
    CClipboardExchange exchange{table, clipboard};
    void SetUp() override {
        table.LoadDefaultSlots();
        clipboard.content = "#ABCDEF";  // present at start-up
        clipboard.watcher = &exchange;
        exchange.OnClipboardNotice(clipboard.content);  // the joining notice
    }
};

}  // namespace

TEST_F(Exchange, ContentAtStartupIsNotTakenInButTheNextCopyIs) {
    EXPECT_EQ(table.At(1).text, "#FF0000");
    clipboard.CopyFromOtherProgram("123abc");
    EXPECT_EQ(table.At(1).text, "#123abc");
}

TEST_F(Exchange, OnlySixOrSevenBytesBeforeTheFirstZeroAreOffered) {
    for (const std::string& text :
         {std::string("#123ABC\n"), std::string("#123ABC "), std::string(""),
          std::string(10'000'000, 'A'), std::string("\xff\xfe\x00\x01", 4),
          std::string("12\0"
                      "3456",
                      7)}) {
        clipboard.CopyFromOtherProgram(text);
        EXPECT_EQ(table.At(1).text, "#FF0000");
    }
    clipboard.CopyFromOtherProgram(std::string("#123ABC\0junk", 12));
    EXPECT_EQ(table.At(1).text, "#123ABC");
    // What a reader that fetched one byte more than the longest colour gives for a longer text.
    clipboard.CopyFromOtherProgram(std::string("#654321 ").substr(0, kLongestColorText + 1));
    EXPECT_EQ(table.At(1).text, "#123ABC");
}

TEST_F(Exchange, CopyingASlotComesBackAsADuplicateAndChangesNothing) {
    table.SetCurrentSlot(4);
    EXPECT_TRUE(exchange.CopyCurrentSlot());
    EXPECT_EQ(clipboard.content, "#808000");
    EXPECT_EQ(table.At(1).text, "#FF0000");
    EXPECT_EQ(table.At(4).text, "#808000");
}

TEST_F(Exchange, BareDigitsLeftByTheHexFieldComeBackAsADuplicateOfTheirColour) {
    // "ff8000" is drawn as #FF8000; taking "#ff8000" in beside it would show one colour twice
    // and push the bottom slot's value out.
    table.Current().text = "ff8000";
    exchange.CopyCurrentSlot();
    EXPECT_EQ(clipboard.content, "ff8000");
    EXPECT_EQ(table.At(1).text, "ff8000");
    EXPECT_EQ(table.At(2).text, "#00FF00");
    EXPECT_EQ(table.At(8).text, "#000000");
}

TEST_F(Exchange, PickedColourGoesToTheSlotsAndAlwaysToTheClipboard) {
    exchange.OnPickedColor(PackColor(18, 52, 86));
    EXPECT_EQ(table.At(1).text, "#123456");
    EXPECT_EQ(clipboard.content, "#123456");
    EXPECT_EQ(table.At(2).text, "#FF0000");

    // A duplicate, and then all slots locked: clipboard only.
    exchange.OnPickedColor(PackColor(18, 52, 86));
    EXPECT_EQ(table.At(2).text, "#FF0000");
    for (int n = 1; n <= 8; ++n) table.At(n).locked = true;
    const InsertResult r = exchange.OnPickedColor(PackColor(1, 2, 3));
    EXPECT_FALSE(r.inserted);
    EXPECT_EQ(clipboard.content, "#010203");
    EXPECT_EQ(table.At(1).text, "#123456");
}
