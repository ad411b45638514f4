// Clipboard owners that misbehave: stopped, silent, or holding a huge text. Neither the reader
// nor the window may wait on them for long, nothing they hold may reach a slot, and the next
// well-behaved owner is read as usual.
#include <gtest/gtest.h>
#include <signal.h>
#include <xcb/xcb.h>

#include <QColor>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>
#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/Harness.h"
#include "platform/x11/X11ClipboardReader.h"
#include "res/Resource.h"

namespace {

using namespace e2e;
using namespace std::string_literals;

constexpr int kSlotCount = 8;

bool IsStopped(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string stat = ss.str();
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T';
}

// Starts an owner of ours and gives once it holds the selection (and, with stopped, has stopped).
ChildProcess& StartOwner(XServer& x, const std::vector<std::string>& argv, bool stopped = false) {
    const WindowId before = x.ClipboardOwner();
    ChildProcess& owner = x.StartClient(argv, "owner");
    EXPECT_TRUE(WaitUntil(
        [&] {
            const WindowId now = x.ClipboardOwner();
            return now != 0 && now != before && (!stopped || IsStopped(owner.Pid()));
        },
        10s));
    return owner;
}

// An owner that never answers; with stopped, it also stops itself before reading a request.
ChildProcess& StartSilentOwner(XServer& x, bool stopped) {
    if (stopped) return StartOwner(x, {TINTPOST_SILENT_OWNER, "--stop"}, true);
    return StartOwner(x, {TINTPOST_SILENT_OWNER});
}

// xclip holding text, then stopped from outside once it answers.
ChildProcess& StartStoppedXclip(XServer& x, const std::string& text) {
    ChildProcess& owner =
        x.StartClient({"xclip", "-quiet", "-selection", "clipboard", "-i"}, "xclip-stopped", true);
    EXPECT_TRUE(owner.WriteStdinAndClose(text));
    EXPECT_TRUE(WaitUntil([&] { return x.ReadClipboard(1s) == text; }, 10s));
    kill(owner.Pid(), SIGSTOP);
    EXPECT_TRUE(WaitUntil([&] { return IsStopped(owner.Pid()); }, 10s));
    return owner;
}

// A colour text followed by enough spaces that owners send it in increments.
const std::string kHugeText = "#ABCDEF" + std::string(10'000'000, ' ');

// Whether a tool has printed line.
bool Said(const ChildProcess& tool, const std::string& line) {
    std::ifstream log(tool.OutputFile());
    for (std::string l; std::getline(log, l);) {
        if (l == line) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// The reader alone, in this process, against owners on the test's own server.

class ClipboardReaderTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }

    // Runs the event loop until the read has ended; the answer never comes inside Read.
    std::string ReadText(std::size_t maxBytes) {
        std::optional<std::string> text;
        QEventLoop loop;
        m_reader.Read(CX11ClipboardReader::Selection::Clipboard, maxBytes, [&](std::string t) {
            text = std::move(t);
            loop.quit();
        });
        EXPECT_FALSE(text) << "answered inside the call";
        QTimer::singleShot(10s, &loop, &QEventLoop::quit);
        if (!text) loop.exec();
        EXPECT_TRUE(text) << "the read never ended";
        return text.value_or("(none)");
    }

    XServer m_x;
    CX11ClipboardReader m_reader{m_x.Display().c_str()};
};

TEST_F(ClipboardReaderTest, GivesTheTextUpToItsFirstZeroAndOneByteMoreThanAskedOfALongOne) {
    EXPECT_EQ(ReadText(7), "") << "no owner yet";

    struct Case {
        const char* what;
        std::string clipboard;
        std::size_t maxBytes;
        std::string text;
    };
    const std::string longText = "#ABCDEF" + std::string(100'000, ' ');
    const Case cases[] = {
        {"a colour", "#12ab34", 7, "#12ab34"},
        {"six bytes", "123abc", 7, "123abc"},
        {"a colour and a line break", "#12ab34\n", 7, "#12ab34\n"},
        {"a zero byte early", "ab\0cdefghijklmnopqrstuvwxyz"s, 7, "ab"},
        {"a zero byte right after a colour", "#ABCDEF\0 and more text after it"s, 7, "#ABCDEF"},
        {"a colour and 100 000 spaces", longText, 7, "#ABCDEF "},
        {"the same, asked for more", longText, 20, longText.substr(0, 21)},
        {"the same, asked for less", longText, 2, "#AB"},
        {"UTF-8", "caf\xc3\xa9!", 7, "caf\xc3\xa9!"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(m_x.SetClipboard(c.clipboard)) << c.what;
        EXPECT_EQ(ReadText(c.maxBytes), c.text) << c.what;
    }
}

TEST_F(ClipboardReaderTest, GivesNothingForOwnersThatDoNotAnswerAndThenReadsTheNextOne) {
    struct Case {
        const char* what;
        std::function<ChildProcess&()> start;
    };
    const Case cases[] = {
        {"xclip stopped", [&]() -> ChildProcess& { return StartStoppedXclip(m_x, "#0a0b0c"); }},
        {"stopped owner", [&]() -> ChildProcess& { return StartSilentOwner(m_x, true); }},
        {"silent owner", [&]() -> ChildProcess& { return StartSilentOwner(m_x, false); }},
    };
    for (const Case& c : cases) {
        ChildProcess& owner = c.start();
        EXPECT_EQ(ReadText(7), "") << c.what;
        ASSERT_TRUE(m_x.SetClipboard("#445566")) << c.what;
        EXPECT_EQ(ReadText(7), "#445566") << c.what;
        // Let it see that it lost the selection, and end.
        kill(owner.Pid(), SIGCONT);
    }
}

TEST_F(ClipboardReaderTest, AsksForLatin1WhenUtf8IsRefusedAndGivesItAsUtf8) {
    // "café!!": six bytes in Latin-1, seven in UTF-8, which is what the colour code counts.
    StartOwner(m_x, {TINTPOST_LATIN1_OWNER, "caf\xe9!!"});
    EXPECT_EQ(ReadText(7), "caf\xc3\xa9!!");
}

TEST_F(ClipboardReaderTest, HugeTextIsNotAColourAndItsOwnerStillServesOthers) {
    ASSERT_TRUE(m_x.SetClipboard(kHugeText));
    const std::string text = ReadText(7);
    EXPECT_NE(text.size(), 6u);
    EXPECT_NE(text.size(), 7u);
    // An owner left in the middle of an incremental transfer (xclip is one) answers nobody else.
    const std::optional<std::string> again = m_x.ReadClipboard(20s);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->size(), kHugeText.size());
}

// The reader's category prints nothing until a rule turns it on; then a read that hits its
// deadline is told of, with nothing of what the clipboard held before.
TEST_F(ClipboardReaderTest, TellsOfADeadlineOnlyWhenItsCategoryIsOnAndNeverTheText) {
    static std::vector<std::string> lines;  // "category: message", of our categories only
    lines.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& m) {
            const std::string category = context.category ? context.category : "";
            if (category.rfind("tintpost.", 0) == 0)
                lines.push_back(category + ": " + m.toStdString());
        });
    const std::string text = "private words, not a colour";
    ASSERT_TRUE(m_x.SetClipboard(text));
    EXPECT_EQ(ReadText(64), text);
    StartSilentOwner(m_x, false);
    EXPECT_EQ(ReadText(64), "");
    EXPECT_TRUE(lines.empty()) << lines.front();

    QLoggingCategory::setFilterRules(QStringLiteral("tintpost.*=true"));
    EXPECT_EQ(ReadText(64), "");
    QLoggingCategory::setFilterRules({});
    qInstallMessageHandler(previous);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("tintpost.x11.clipboard: a read of CLIPBOARD hit its deadline", 0), 0u)
        << lines[0];
    EXPECT_EQ(lines[0].find("words"), std::string::npos) << lines[0];
}

// Rules in the program's environment turn its lines on.
TEST(ClipboardLog, TheProgramTellsOfAnOwnerThatNeverAnswersWhenTheRulesSaySo) {
    XServer x;
    Program program(x, {}, {{"QT_LOGGING_RULES", "tintpost.*=true"}});
    ASSERT_TRUE(program.WaitForMainWindow()) << program.Stderr();
    ASSERT_TRUE(x.SetClipboard("private words, not a colour"));
    StartSilentOwner(x, false);
    EXPECT_TRUE(WaitUntil(
        [&] {
            return program.Stderr().find(
                       "tintpost.x11.clipboard: a read of CLIPBOARD hit its deadline") !=
                   std::string::npos;
        },
        10s))
        << program.Stderr();
    EXPECT_EQ(program.Stderr().find("words"), std::string::npos) << program.Stderr();
}

// Without a server a read still ends, with the empty text and from the event loop: never inside
// a call, its own or that of a later read, which tries to open the connection again.
TEST(ClipboardReaderWithoutServer, EveryReadEndsEmptyFromTheEventLoop) {
    EnsureApplication();
    CX11ClipboardReader reader{"no display at all"};
    EXPECT_FALSE(reader.Available());
    std::vector<std::string> texts;
    bool inRead = false;
    for (int i = 0; i < 2; ++i) {
        inRead = true;
        reader.Read(CX11ClipboardReader::Selection::Clipboard, 7, [&](std::string text) {
            EXPECT_FALSE(inRead) << "ended inside a read";
            texts.push_back(std::move(text));
        });
        inRead = false;
    }
    EXPECT_TRUE(WaitUntil([&] {
        QCoreApplication::processEvents();
        return texts.size() == 2;
    }));
    EXPECT_EQ(texts, (std::vector<std::string>{"", ""}));
}

// ---------------------------------------------------------------------------------------------
// The program, driven from outside.

class ClipboardOwnersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_program.WaitForMainWindow());
        ASSERT_TRUE(WaitUntil([&] { return SlotColours()[0] == qRgb(255, 0, 0); }, 10s))
            << "slot 1 shows its default colour";
    }

    std::array<QRgb, kSlotCount> SlotColours() const {
        const QImage shot = m_program.Screenshot();
        std::array<QRgb, kSlotCount> colours{};
        for (int i = 0; i < kSlotCount; ++i) {
            colours[i] = ColourAt(shot, m_program.ControlRect(ColorId(i + 1))).rgb();
        }
        return colours;
    }

    // Copies slot 1 by its colour button and gives what the clipboard then holds. Since the
    // click is handled after every clipboard notice before it, it also tells that those are done.
    std::optional<std::string> CopySlot1(std::chrono::milliseconds timeout) {
        // xdotool's mousemove --sync waits for a motion, forever when the pointer is already
        // there, so the pointer leaves the button between two clicks on it.
        const QRect button = m_program.ControlRect(ColorId(1));
        if (!m_x.MoveTo(m_program.Window(), button.topLeft() + QPoint(1, 1))) return std::nullopt;
        if (!m_program.ClickControl(ColorId(1))) return std::nullopt;
        std::optional<std::string> text;
        WaitUntil(
            [&] {
                text = m_x.ReadClipboard(1s);
                return text && text->size() == 7;
            },
            timeout);
        return text;
    }

    bool Slot1Becomes(QRgb colour) {
        return WaitUntil([&] { return SlotColours()[0] == colour; }, 10s);
    }

    XServer m_x;
    Program m_program{m_x};
};

TEST_F(ClipboardOwnersTest, StoppedOrSilentOwnerChangesNoSlotAndFreezesNothing) {
    struct Case {
        const char* what;
        bool stopped;
        std::string nextColour;
        QRgb nextRgb;
    };
    const Case cases[] = {
        {"stopped owner", true, "#123456", qRgb(0x12, 0x34, 0x56)},
        {"silent owner", false, "#654321", qRgb(0x65, 0x43, 0x21)},
    };
    std::string slot1 = "#FF0000";
    for (const Case& c : cases) {
        const auto before = SlotColours();
        ChildProcess& owner = StartSilentOwner(m_x, c.stopped);

        // Qt's own reader holds the window 5 s for a stopped owner and 10 s for a silent one;
        // ours gives up after 0.2 s. 3 s tells the two apart with plenty of room.
        EXPECT_EQ(CopySlot1(3s), slot1) << c.what << ": the window answers";
        EXPECT_EQ(SlotColours(), before) << c.what;

        ASSERT_TRUE(m_x.SetClipboard(c.nextColour)) << c.what;
        EXPECT_TRUE(Slot1Becomes(c.nextRgb)) << c.what << ": the next colour is taken in";
        slot1 = c.nextColour;
        kill(owner.Pid(), SIGCONT);
    }
}

// The bound on the longest round trip catches a freeze: Qt's own reader holds the window 5 to
// 15 s on these owners. How far below it the window stays (50 ms is the aim) is a figure for
// bench/owner_round_trips.sh, not for a test that runs beside every other on a busy machine.
constexpr auto kLongestRoundTrip = 2000ms;

// How long the window's GUI thread takes to answer, from a probe beside it.
class PingProbe {
public:
    PingProbe(XServer& x, WindowId window)
        : m_file(x.LogPath("ping-" + std::to_string(++s_count) + ".txt")),
          m_probe(x.StartClient({TINTPOST_PING_PROBE, std::to_string(window), m_file.string()},
                                "ping-probe")) {
        EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(m_file); }, 10s))
            << "the probe gets answers";
    }
    ~PingProbe() { m_probe.Stop(); }
    // The longest round trip so far, an answer still awaited included.
    std::chrono::microseconds Longest() const {
        std::ifstream in(m_file);
        std::string word;
        long long us = -1;
        in >> word >> us;
        return std::chrono::microseconds(us);
    }

private:
    static inline int s_count = 0;
    std::filesystem::path m_file;
    ChildProcess& m_probe;
};

// Each case with a server and a program of its own: what one owner leaves behind (a selection
// Qt wrongly believes it holds, a PRIMARY owner that never goes) must not excuse the next.
class WindowNeverWaits : public ClipboardOwnersTest, public ::testing::WithParamInterface<int> {
protected:
    struct Case {
        const char* what;
        void (*act)(WindowNeverWaits& t);
        bool slotsKept = true;
        // Before the probe starts: what the window does of its own, such as building a dialog,
        // is not waiting on another program.
        void (*setUp)(WindowNeverWaits& t) = nullptr;
    };
    static const Case kCases[];

    XServer& X() { return m_x; }
    Program& Prog() { return m_program; }
};

const WindowNeverWaits::Case WindowNeverWaits::kCases[] = {
    {"a silent owner", [](WindowNeverWaits& t) { StartSilentOwner(t.X(), false); }},
    {"an owner in the same millisecond as our copy, then a silent owner",
     [](WindowNeverWaits& t) {
         ChildProcess& sameTime =
             t.X().StartClient({TINTPOST_SILENT_OWNER, "--same-time"}, "same-time-owner");
         // It watches before we copy, and takes the clipboard right after us.
         ASSERT_TRUE(WaitUntil([&] { return Said(sameTime, "watching"); }));
         ASSERT_TRUE(t.Prog().ClickControl(ColorId(1)));
         ASSERT_TRUE(WaitUntil([&] { return Said(sameTime, "owner"); }));
         StartSilentOwner(t.X(), false);
     }},
    {"a paste into the hex field from silent owners",
     [](WindowNeverWaits& t) {
         StartSilentOwner(t.X(), false);
         ChildProcess& primary =
             t.X().StartClient({TINTPOST_SILENT_OWNER, "--primary"}, "primary-owner");
         ASSERT_TRUE(WaitUntil([&] { return Said(primary, "owner"); }));
         const QPoint hex = t.Prog().ControlRect(IDC_HEX).center();
         ASSERT_TRUE(t.X().Click(t.Prog().Window(), hex));
         ASSERT_TRUE(t.X().Key(t.Prog().Window(), "shift+Insert"));
         ASSERT_TRUE(t.X().Click(t.Prog().Window(), hex, 2));
     }},
    {"a paste into the colour dialog's HTML field from a silent owner",
     [](WindowNeverWaits& t) {
         const WindowId dialog = t.X().WaitForWindow("^选择颜色$");
         ASSERT_NE(dialog, 0u) << "no colour dialog";
         StartSilentOwner(t.X(), false);
         // The field's mnemonic reaches it; then both paste keys, and the menu key, whose menu
         // Qt enables by reading the clipboard.
         for (const char* key : {"alt+h", "shift+Insert", "ctrl+v", "Menu"})
             ASSERT_TRUE(t.X().Key(dialog, key)) << key;
         ASSERT_TRUE(WaitUntil([&] { return !t.X().MenuWindows().empty(); })) << "no menu";
         ASSERT_TRUE(t.X().Key(dialog, "Escape"));
         ASSERT_TRUE(WaitUntil([&] { return t.X().MenuWindows().empty(); })) << "the menu stays";
         // The dialog goes at the press, so xdotool fails to send the release.
         t.X().Key(dialog, "Escape");
         EXPECT_TRUE(WaitUntil([&] { return t.X().FindWindows("^选择颜色$").empty(); }))
             << "the dialog is still open";
     },
     true,
     [](WindowNeverWaits& t) {
         // A double click on slot 1 opens the dialog; its first click copies the slot, so the
         // silent owner comes after it.
         const QPoint slot = t.Prog().ControlRect(ColorId(1)).center();
         ASSERT_TRUE(
             t.X()
                 .RunClient({"xdotool", "mousemove", "--window", std::to_string(t.Prog().Window()),
                             std::to_string(slot.x()), std::to_string(slot.y()), "click",
                             "--repeat", "2", "--delay", "80", "1"})
                 .Ok());
         ASSERT_NE(t.X().WaitForWindow("^选择颜色$"), 0u) << "no colour dialog";
     }},
    {"a burst of 10 000 changes",
     [](WindowNeverWaits& t) {
         ChildProcess& burst = t.X().StartClient(
             {TINTPOST_SERVING_OWNER, "--burst", "10000", "#2468AC"}, "burst-owner");
         EXPECT_TRUE(t.Slot1Becomes(qRgb(0x24, 0x68, 0xac))) << "the last of the burst";
         EXPECT_TRUE(burst.Running());
     },
     false},
    {"50 MB in one property",
     [](WindowNeverWaits& t) {
         ChildProcess& big = t.X().StartClient(
             {TINTPOST_SERVING_OWNER, "--big", "50000000", "#ABCDEF"}, "big-owner");
         EXPECT_TRUE(WaitUntil([&] { return Said(big, "served"); }, 20s)) << "the program asked";
     }},
};

TEST_P(WindowNeverWaits, WhateverTheOwnerDoes) {
    const Case& c = kCases[GetParam()];
    // Read from the screen, before a dialog can cover them.
    const auto before = SlotColours();
    if (c.setUp) {
        c.setUp(*this);
        if (HasFatalFailure()) return;
    }
    PingProbe probe(m_x, m_program.Window());
    c.act(*this);
    // The window handles a click after every notice before it.
    EXPECT_TRUE(CopySlot1(20s)) << "the window answers";
    const auto longest = probe.Longest();
    std::printf("[  FIGURE  ] longest round trip with %s: %.1f ms\n", c.what,
                static_cast<double>(longest.count()) / 1000.0);
    EXPECT_LT(longest, kLongestRoundTrip);
    if (c.slotsKept) {
        EXPECT_EQ(SlotColours(), before) << "no slot changes";
    }
}

std::string CaseName(const ::testing::TestParamInfo<int>& info) {
    static const char* const kNames[] = {"Silent",          "SameMillisecondThenSilent",
                                         "PasteFromSilent", "ColourDialogPasteFromSilent",
                                         "Burst",           "FiftyMegabytes"};
    return kNames[info.param];
}

INSTANTIATE_TEST_SUITE_P(Owners, WindowNeverWaits, ::testing::Range(0, 6), CaseName);

// The server closes the reader's own connection (xkill on its window); the reader opens another
// and goes on taking colours in, the one copied while it had none among them: the program was
// stopped meanwhile, so nothing could tell it of that change but the reconnection.
TEST_F(ClipboardOwnersTest, TheReaderReconnectsAndMissesNoChange) {
    struct Case {
        const char* what;
        bool copiedWhileDown;
        std::string colour;
        QRgb rgb;
    };
    const Case cases[] = {
        {"copied after the reconnection", false, "#13579B", qRgb(0x13, 0x57, 0x9b)},
        {"copied while the connection was down", true, "#2A4C6E", qRgb(0x2a, 0x4c, 0x6e)},
    };
    for (const Case& c : cases) {
        // Not mapped, so not among the visible windows.
        const RunResult found =
            m_x.RunClient({"xdotool", "search", "--name", "^Tintpost clipboard reader$"});
        ASSERT_TRUE(found.Ok()) << c.what << ": no reader window";
        const std::string reader = found.out.substr(0, found.out.find('\n'));
        if (c.copiedWhileDown) {
            ASSERT_EQ(kill(m_program.Pid(), SIGSTOP), 0);
        }
        ASSERT_TRUE(m_x.RunClient({"xkill", "-id", reader}).Ok()) << c.what;
        ASSERT_TRUE(m_x.SetClipboard(c.colour)) << c.what;
        if (c.copiedWhileDown) {
            ASSERT_EQ(kill(m_program.Pid(), SIGCONT), 0);
        }
        EXPECT_TRUE(Slot1Becomes(c.rgb)) << c.what;
    }
}

// Floods of changes that outrun the reader supersede reads whose property is still on its way;
// after each, its last change lands, and so does a change made by another client afterwards.
TEST_F(ClipboardOwnersTest, FloodsThatOutrunTheReaderLeaveLaterChangesLanding) {
    struct Flood {
        const char* last;
        QRgb rgb;
    };
    const Flood floods[] = {
        {"#1A2B3C", qRgb(0x1a, 0x2b, 0x3c)},
        {"#4D5E6F", qRgb(0x4d, 0x5e, 0x6f)},
        {"#708192", qRgb(0x70, 0x81, 0x92)},
    };
    for (const Flood& f : floods) {
        ChildProcess& flood =
            m_x.StartClient({TINTPOST_SERVING_OWNER, "--burst", "20000", f.last}, "flood-owner");
        EXPECT_TRUE(Slot1Becomes(f.rgb)) << "the last change of the flood ending in " << f.last;
        EXPECT_TRUE(flood.Running());
    }
    ASSERT_TRUE(m_x.SetClipboard("#A3B4C5"));
    EXPECT_TRUE(Slot1Becomes(qRgb(0xa3, 0xb4, 0xc5))) << "a change after the floods";
    EXPECT_EQ(CopySlot1(20s), "#A3B4C5") << "the window answers";
}

// Values that come faster than a screen shows them, each read before the next comes: every one
// lands in the slots (pushing the one before down), and the window ends showing the newest.
TEST_F(ClipboardOwnersTest, ABurstFasterThanTheFramesLandsEveryValueAndShowsTheNewest) {
    const std::vector<std::string> values{"#102030", "#112233", "#122436", "#132539",
                                          "#14263C", "#15273F", "#162842", "#172945"};
    std::vector<std::string> argv{TINTPOST_SERVING_OWNER, "--each"};
    argv.insert(argv.end(), values.begin(), values.end());
    ChildProcess& owner = m_x.StartClient(argv, "each-owner");
    std::array<QRgb, kSlotCount> expected{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        const QColor c(QString::fromStdString(values[values.size() - 1 - i]));
        expected[i] = c.rgb();
    }
    std::array<QRgb, kSlotCount> shown{};
    EXPECT_TRUE(WaitUntil([&] { return (shown = SlotColours()) == expected; }, 10s))
        << "slot 1 shows " << QColor(shown[0]).name().toStdString() << ", slot 8 "
        << QColor(shown[7]).name().toStdString();
    EXPECT_TRUE(owner.Running());
    EXPECT_EQ(CopySlot1(20s), "#172945") << "the newest, in slot 1";
}

TEST_F(ClipboardOwnersTest, HugeTextChangesNoSlot) {
    const auto before = SlotColours();
    ASSERT_TRUE(m_x.SetClipboard(kHugeText));
    EXPECT_EQ(CopySlot1(20s), "#FF0000");
    EXPECT_EQ(SlotColours(), before);

    ASSERT_TRUE(m_x.SetClipboard("#13579B"));
    EXPECT_TRUE(Slot1Becomes(qRgb(0x13, 0x57, 0x9b)));
}

}  // namespace
