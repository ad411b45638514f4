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
         {std::string("#123ABC#"), std::string("x#123ABC"), std::string(""),
          std::string(10'000'000, 'A'), std::string("\xff\xfe\x00\x01", 4),
          std::string("12\0"
                      "3456",
                      7)}) {
        clipboard.CopyFromOtherProgram(text);
        EXPECT_EQ(table.At(1).text, "#FF0000");
    }
    clipboard.CopyFromOtherProgram(std::string("#123ABC\0junk", 12));
    EXPECT_EQ(table.At(1).text, "#123ABC");
    // What a reader that fetched one byte more than the longest line gives for a longer text.
    const std::string padded = "#654321" + std::string(kLongestClipboardLine, ' ') + "x";
    clipboard.CopyFromOtherProgram(padded.substr(0, kLongestClipboardLine + 1));
    EXPECT_EQ(table.At(1).text, "#123ABC");
}

TEST_F(Exchange, ACopiedLineLosesTheWhiteSpaceAtItsEndsOnly) {
    struct Case {
        std::string copied;
        const char* slot1;  // after the copy; "" when it is refused
    };
    // Exactly the limit, and one byte past it.
    const std::string longest = std::string(kLongestClipboardLine - 8, ' ') + "#0000A1\n";
    const std::string tooLong = std::string(kLongestClipboardLine - 7, ' ') + "#0000A2\n";
    const Case cases[] = {
        {"#abcdef\n", "#abcdef"},
        {"#ABCDE0\r\n", "#ABCDE0"},
        {"  abcde1 ", "#abcde1"},
        {"\t\r\n123456\n\n", "#123456"},
        {longest, "#0000A1"},
        {tooLong, ""},
        {"#12 456\n", ""},   // white space inside stays
        {"#1234567\n", ""},  // longer once trimmed
        {"\v#0000B1", ""},   // only spaces, tabs, CR and LF are trimmed
        {std::string("#0000C1\n\0junk", 13), "#0000C1"},  // cut at the zero byte, then trimmed
        {" \n\t ", ""},
        {"rgb(1, 2, 3)\n", ""},
    };
    for (const Case& c : cases) {
        const std::string before = table.At(1).text;
        clipboard.CopyFromOtherProgram(c.copied);
        EXPECT_EQ(table.At(1).text, *c.slot1 ? std::string(c.slot1) : before) << c.copied;
    }
}

TEST_F(Exchange, ATrimmedCopyOfASlotsColourIsADuplicate) {
    clipboard.CopyFromOtherProgram("#00ff00\r\n");
    EXPECT_EQ(table.At(1).text, "#FF0000");
    EXPECT_EQ(table.At(2).text, "#00FF00");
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

// A slot typed as "#12#456" shows #120056, which no slot's text matches: its bare digits would
// come in as a new colour if the exchange took its own copy back in.
TEST_F(Exchange, OwnCopiesInOtherFormsAreNotTakenBackInButTheSameTextCopiedLaterIs) {
    table.At(1).text = "#12#456";
    table.RecomputeAllComponents();
    EXPECT_TRUE(exchange.CopyText("120056"));
    EXPECT_EQ(clipboard.content, "120056");
    clipboard.CopyFromOtherProgram("120056");  // the same change seen once more (a bridge)
    EXPECT_EQ(table.At(1).text, "#12#456");
    EXPECT_EQ(table.At(2).text, "#00FF00");

    clipboard.CopyFromOtherProgram("#0A0B0C");
    clipboard.CopyFromOtherProgram("120056\n");
    EXPECT_EQ(table.At(1).text, "#120056");
    EXPECT_EQ(table.At(2).text, "#0A0B0C");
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
